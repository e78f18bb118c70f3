#pragma once

#include <QString>
#include <QStringList>

class QTextStream;

// The rows a command prints on stdout: tab-separated fields, or with json one JSON object a
// line under the column keys. A field's tab, line break or backslash is escaped (\t, \n, \r,
// \\), so that every row stays one line with its columns where a script expects them.
class RowWriter {
public:
    RowWriter(QTextStream& out, const QStringList& keys, bool json);

    void write(const QStringList& fields);

    static QString escapeField(const QString& field);
    static QString jsonString(const QString& text);

private:
    QTextStream& m_out;
    QStringList m_keys;
    bool m_json;
};
