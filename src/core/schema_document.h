#pragma once

#include <QDateTime>
#include <QDomDocument>
#include <QDomElement>
#include <QHash>
#include <QString>

#include "schema_types.h"

// The XML document of one schema. The body is the first child element of the document
// element; every value is a direct child of the body, addressed by its element name.
class SchemaDocument {
public:
    SchemaDocument() = default;
    SchemaDocument(const SchemaDocument&) = delete;
    SchemaDocument& operator=(const SchemaDocument&) = delete;

    // Loading replaces the document only on success; on failure *error says why and the
    // previous content stays.
    bool load(const QString& path, QString* error = nullptr);
    bool loadData(const QByteArray& data, QString* error = nullptr);
    // Replaces the document by a deep copy of another one (a scratch copy that may change
    // without touching the original); false, with nothing changed, when that one is empty.
    bool copyFrom(const SchemaDocument& other);
    // Writes the document atomically: either the whole new file is in place or the old one
    // is untouched. The bytes are in the encoding the XML declaration names where that
    // encoding holds every character; otherwise they are UTF-8 and the declaration says so.
    bool write(const QString& path, QString* error = nullptr);
    // The bytes write() puts in a file; *encoding (when given) names their encoding.
    QByteArray toBytes(QString* encoding = nullptr);
    // The encoding the XML declaration names; "UTF-8" when there is none or it names none.
    QString declaredEncoding() const;
    // Save steps: ModifyDate to now, Name to the file name part of the path, then write.
    bool save(const QString& path, QString* error = nullptr);

    bool isNull() const { return m_body.isNull(); }
    QDomDocument& dom() { return m_doc; }
    const QDomDocument& dom() const { return m_doc; }
    QDomElement body() const { return m_body; }

    // The body's child of that name, or a null element.
    QDomElement element(const QString& name) const { return m_index.value(name); }
    // The body's child of that name, appended at the end of the body when missing. A null
    // element for keys that cannot be element names.
    QDomElement ensureElement(const QString& name);
    bool contains(const QString& name) const { return m_index.contains(name); }

    // The element's text when it exists and holds only text; an empty text otherwise.
    QString value(const QString& name) const;
    // The value as a number; empty or missing reads 0, as does text that is not a number.
    double number(const QString& name, bool* ok = nullptr) const;
    int integer(const QString& name) const;
    void setValue(const QString& name, const QString& text);
    void setNumber(const QString& name, double value);
    void setInteger(const QString& name, int value);

    SchemaType schemaType() const { return SchemaTypes::fromCode(schemaTypeCode()); }
    // The code as the file holds it, also when it names no known type.
    int schemaTypeCode() const { return integer(QStringLiteral("SchemaType")); }
    int powerSize() const { return integer(QStringLiteral("PowerSize")); }
    int currParamSet() const { return integer(QStringLiteral("CurrParamSet")); }
    void setPowerSize(int size) { setInteger(QStringLiteral("PowerSize"), size); }
    void setCurrParamSet(int set) { setInteger(QStringLiteral("CurrParamSet"), set); }

    // Applies the power-size limits: every entry of NodesMaxList for the document's type and
    // the given size sets Max, Def and the value of name1..name4 (appending missing elements).
    bool applyNodesMaxList(const QDomDocument& nodes, int powerSize, QString* error = nullptr);

    // Date and time as the locale writes the current moment: short date, blank, long time.
    static QString dateTimeText(const QDateTime& moment);
    static bool isValidName(const QString& name);

private:
    void rebuildIndex();

    QDomDocument m_doc;
    QDomElement m_body;
    QHash<QString, QDomElement> m_index;
};
