#pragma once

#include "core/schema_document.h"
#include "params/schema_editor.h"

#include <QByteArray>
#include <QString>
#include <memory>

class ParameterRow;

// A small schema made in the test: header values, the monitored-values section (Monitor ..
// HardRelease) and the main section after Init. Elements are given as XML text.
struct SchemaFixture {
    SchemaType schemaType = SchemaType::Vic;
    int powerSize = 4;
    int currParamSet = 1;
    int unitsNr = 0;
    int unitsAr = 1;
    // Units_Nr and Units_Ar as editable rows at the end of the main section rather than as
    // plain header values.
    bool unitsAsRows = false;
    QString monitor; // elements between Monitor and HardRelease
    QString main;    // elements after Init

    QByteArray xml() const;
};

// A document and an editor built from a fixture.
struct BuiltSchema {
    std::unique_ptr<SchemaDocument> doc;
    std::unique_ptr<SchemaEditor> editor;
    QString error;
    bool ok = false;

    ParameterRow* row(const QString& name, TreeKind kind = TreeKind::Main) const;
    QString cell(const QString& name, int column, TreeKind kind = TreeKind::Main) const;
    QString value(const QString& name) const { return doc->value(name); }
    double number(const QString& name) const { return doc->number(name); }
};

BuiltSchema buildSchema(const SchemaFixture& fixture);
BuiltSchema buildSchemaFromXml(const QByteArray& xml, SchemaType schemaType);

// One number element as XML.
QString numberXml(const QString& name, const QString& value, const QString& attributes);

// Sets the default locale for the test's lifetime.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale& locale) : m_previous(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

#include <ostream>
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
