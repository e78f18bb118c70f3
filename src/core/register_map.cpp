#include "register_map.h"

#include <QFile>
#include <QXmlStreamReader>

namespace {

bool readRow(const QXmlStreamAttributes& attrs, RegisterRow* row, QString* problem) {
    const QString idText = attrs.value(QLatin1String("ID")).toString();
    bool ok = false;
    row->id = idText.toInt(&ok);
    if (!ok) {
        *problem = QStringLiteral("нет поля ID");
        return false;
    }
    const QString addr = attrs.value(QLatin1String("Addr")).toString();
    row->addr = addr.toInt(&ok);
    if (!ok || addr.size() > 6) {
        *problem = QStringLiteral("неверное поле Addr \"%1\"").arg(addr);
        return false;
    }
    const QString isBit = attrs.value(QLatin1String("IsBit")).toString();
    const int bit = isBit.toInt(&ok);
    if (!ok || (bit != 0 && bit != 1)) {
        *problem = QStringLiteral("неверное поле IsBit \"%1\"").arg(isBit);
        return false;
    }
    row->isBit = bit == 1;
    row->bitMask = attrs.value(QLatin1String("BitMask")).toString();
    row->flags = attrs.value(QLatin1String("Flags")).toString();
    if (row->flags.size() != 10) {
        *problem = QStringLiteral("неверное поле Flags \"%1\"").arg(row->flags);
        return false;
    }
    for (QChar c : row->flags) {
        if (c != QLatin1Char('0') && c != QLatin1Char('1')) {
            *problem = QStringLiteral("неверное поле Flags \"%1\"").arg(row->flags);
            return false;
        }
    }
    row->name = attrs.value(QLatin1String("Name")).toString();
    row->name2 = attrs.value(QLatin1String("Name2")).toString();
    if (row->name2.isEmpty()) {
        *problem = QStringLiteral("нет поля Name2");
        return false;
    }
    const QString scale = attrs.value(QLatin1String("Scale")).toString().trimmed();
    row->scaleEmpty = scale.isEmpty();
    row->scale = 0.0;
    if (!row->scaleEmpty) {
        // The data packet stores floats in the C locale whatever the user's locale is.
        row->scale = scale.toDouble(&ok);
        if (!ok) {
            *problem = QStringLiteral("неверное поле Scale \"%1\"").arg(scale);
            return false;
        }
    }
    row->desc = attrs.value(QLatin1String("Desc")).toString();
    return true;
}

} // namespace

void RegisterMap::clear() {
    m_rows.clear();
    m_index.clear();
    m_rowErrors.clear();
    m_autoInc = 0;
    m_loaded = false;
}

bool RegisterMap::load(const QString& path, QString* error) {
    clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return loadFromData(file.readAll(), error);
}

bool RegisterMap::loadFromData(const QByteArray& data, QString* error) {
    clear();
    QXmlStreamReader xml(data);
    bool sawPacket = false;
    bool sawRowData = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == QLatin1String("DATAPACKET")) {
            sawPacket = true;
        } else if (name == QLatin1String("PARAMS")) {
            m_autoInc = xml.attributes().value(QLatin1String("AUTOINCVALUE")).toInt();
        } else if (name == QLatin1String("ROWDATA")) {
            sawRowData = true;
        } else if (name == QLatin1String("ROW") && sawRowData) {
            RegisterRow row;
            QString problem;
            if (readRow(xml.attributes(), &row, &problem)) {
                if (!m_rows.isEmpty() && row.id <= m_rows.last().id) {
                    m_rowErrors << QStringLiteral("ID %1: нарушен порядок строк").arg(row.id);
                    continue;
                }
                m_rows.append(row);
            } else {
                const QString id = xml.attributes().value(QLatin1String("ID")).toString();
                m_rowErrors << QStringLiteral("ID %1: %2")
                                   .arg(id.isEmpty() ? QStringLiteral("?") : id, problem);
            }
        }
    }
    if (xml.hasError() || !sawPacket || !sawRowData) {
        if (error) {
            *error = xml.hasError() ? xml.errorString()
                                    : QStringLiteral("файл не является таблицей параметров");
        }
        clear();
        return false;
    }
    m_index.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        // The first row in table order wins for a repeated name.
        if (!m_index.contains(m_rows[i].name2))
            m_index.insert(m_rows[i].name2, i);
    }
    m_loaded = true;
    return true;
}

bool RegisterMap::range(const QString& first, const QString& last, RegisterRange* out) const {
    const int f = find(first);
    if (f < 0)
        return false;
    const int l = first == last ? f : find(last);
    if (l < 0 || l < f)
        return false;
    RegisterRange r;
    r.start = m_rows[f].addr;
    if (l == f)
        r.count = m_rows[f].isPairHigh() ? 2 : 1;
    else
        r.count = m_rows[l].addr - r.start + 1 + (m_rows[l].isPairHigh() ? 1 : 0);
    int end = l;
    if (m_rows[l].isPairHigh() && l + 1 < m_rows.size())
        end = l + 1;
    int reg = r.start;
    for (int i = f; i <= end; ++i) {
        r.rows.append(i);
        if (m_rows[i].isSection()) {
            r.registers.append(-1);
        } else {
            r.registers.append(reg);
            ++reg;
        }
    }
    *out = r;
    return true;
}

QString RegisterMap::notFoundText(const QString& name) {
    return QStringLiteral("Параметр '") + name + QStringLiteral("' не найден");
}
