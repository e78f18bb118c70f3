#pragma once

#include "core/schema_types.h"
#include "core/value_type.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

class QDomDocument;
class SchemaDocument;

// What the delivered template of a schema type, with the limits of one power size, allows
// each value to be. A schema file comes from outside: its own Min, Max and Items are shown
// as they stand, but a value goes to a drive only when it also fits these.
class TemplateLimits {
public:
    struct Entry {
        ValueType type = ValueType::Group;
        std::optional<double> min;
        std::optional<double> max;
        QStringList items; // the choices of a list, in order
    };

    // The type's template with the power size's entries of the power-size list (nodes).
    // Empty for a type without a template or when the template does not read.
    static TemplateLimits forSchema(SchemaType type, int powerSize, const QDomDocument& nodes);
    // The limits a document of a template (already at its power size) gives.
    static TemplateLimits fromDocument(const SchemaDocument& doc);

    bool isEmpty() const { return m_entries.isEmpty(); }
    // The parameter exists in the template (a parameter of this type of drive).
    bool has(const QString& name) const { return m_entries.contains(name); }
    const Entry* find(const QString& name) const;

    // The choices of an element's Items attribute.
    static QStringList itemsOf(const QString& items);

private:
    QHash<QString, Entry> m_entries;
};
