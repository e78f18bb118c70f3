#include "row_writer.h"

#include <QTextStream>

RowWriter::RowWriter(QTextStream& out, const QStringList& keys, bool json)
    : m_out(out), m_keys(keys), m_json(json) {}

QString RowWriter::escapeField(const QString& field) {
    QString out;
    out.reserve(field.size());
    for (const QChar c : field) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QString RowWriter::jsonString(const QString& text) {
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '"' || u == '\\') {
            out += QLatin1Char('\\');
            out += c;
        } else if (u == '\n') {
            out += QLatin1String("\\n");
        } else if (u == '\r') {
            out += QLatin1String("\\r");
        } else if (u == '\t') {
            out += QLatin1String("\\t");
        } else if (u < 0x20 || u == 0x2028 || u == 0x2029) {
            // The rest of the control characters, and the two separators JavaScript reads
            // as line ends.
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

void RowWriter::write(const QStringList& fields) {
    if (m_json) {
        m_out << '{';
        for (int i = 0; i < fields.size() && i < m_keys.size(); ++i) {
            if (i)
                m_out << ',';
            m_out << jsonString(m_keys.at(i)) << ':' << jsonString(fields.at(i));
        }
        m_out << "}\n";
        return;
    }
    for (int i = 0; i < fields.size(); ++i) {
        if (i)
            m_out << '\t';
        m_out << escapeField(fields.at(i));
    }
    m_out << '\n';
}
