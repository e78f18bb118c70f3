#include "register_map.h"

#include <QFile>
#include <QXmlStreamReader>
#include <cmath>
#include <optional>

namespace {

// Checks one row entry field by field. A row that fails is not usable at all: dropping it would
// move every later row of its block onto its neighbour's register, so the caller refuses the map.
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
    if (!ok || row->addr < 0 || row->addr > 65535) {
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
    bool flagsOk = row->flags.size() == 10;
    for (QChar c : std::as_const(row->flags))
        flagsOk = flagsOk && (c == QLatin1Char('0') || c == QLatin1Char('1'));
    if (!flagsOk) {
        *problem = QStringLiteral("неверное поле Flags \"%1\"").arg(row->flags);
        return false;
    }
    row->name = attrs.value(QLatin1String("Name")).toString();
    row->name2 = attrs.value(QLatin1String("Name2")).toString();
    if (row->name2.trimmed().isEmpty()) {
        *problem = QStringLiteral("нет поля Name2");
        return false;
    }
    const QString scale = attrs.value(QLatin1String("Scale")).toString().trimmed();
    row->scaleEmpty = scale.isEmpty();
    row->scale = 0.0;
    if (!row->scaleEmpty) {
        // The data packet stores floats in the C locale whatever the user's locale is.
        row->scale = scale.toDouble(&ok);
        // "nan" and "inf" parse, but no value can be coded with them.
        if (!ok || !std::isfinite(row->scale)) {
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
    m_laterDuplicates.clear();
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

// Over the complexity bound; to be split (document, rows, index) when it next changes.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
bool RegisterMap::loadFromData(const QByteArray& data, QString* error) {
    clear();
    QXmlStreamReader xml(data);
    int rowNumber = 0;
    std::optional<int> lastId;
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
            ++rowNumber;
            RegisterRow row;
            QString problem;
            if (!readRow(xml.attributes(), &row, &problem)) {
                const QString id = xml.attributes().value(QLatin1String("ID")).toString();
                m_rowErrors << QStringLiteral("ID %1: %2")
                                   .arg(id.isEmpty()
                                            ? QStringLiteral("? (строка %1)").arg(rowNumber)
                                            : id,
                                        problem);
                continue;
            }
            // Rows are walked in table order, which is ID order; a row out of it would be
            // walked in the wrong place.
            if (lastId && row.id <= *lastId)
                m_rowErrors << QStringLiteral("ID %1: нарушен порядок строк").arg(row.id);
            lastId = row.id;
            m_rows.append(row);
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
    if (!m_rowErrors.isEmpty()) {
        const QStringList errors = m_rowErrors;
        if (error)
            *error = QStringLiteral("неверные строки: ") + errors.join(QStringLiteral("; "));
        clear();
        m_rowErrors = errors; // the caller lists them
        return false;
    }
    m_index.reserve(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        // The first row in table order wins for a repeated name; the later ones are kept so
        // that a range can end on the one that follows its first row.
        if (!m_index.contains(m_rows[i].name2))
            m_index.insert(m_rows[i].name2, i);
        else
            m_laterDuplicates[m_rows[i].name2].append(i);
    }
    m_loaded = true;
    return true;
}

int RegisterMap::findFrom(const QString& name2, int position) const {
    const int first = find(name2);
    if (first < 0 || first >= position)
        return first;
    for (int later : m_laterDuplicates.value(name2)) {
        if (later >= position)
            return later;
    }
    return -1;
}

bool RegisterMap::range(const QString& first, const QString& last, RegisterRange* out,
                        QString* why) const {
    const auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    int f = find(first);
    if (f < 0)
        return refuse(notFoundText(first));
    // The last name is looked for from the first row on, and the first name is then its
    // nearest row before the last one, so a repeated name elsewhere in the table neither turns
    // the block around nor stretches it over other blocks.
    const int l = first == last ? f : findFrom(last, f);
    if (l < 0)
        return refuse(notFoundText(last));
    for (int later : m_laterDuplicates.value(first)) {
        if (later <= l)
            f = later;
    }
    RegisterRange r;
    r.start = m_rows[f].addr;
    int end = l;
    if (m_rows[l].isPairHigh() && l + 1 < m_rows.size())
        end = l + 1;
    int reg = r.start;
    for (int i = f; i <= end; ++i) {
        r.rows.append(i);
        if (m_rows[i].isSection()) {
            r.registers.append(-1);
            continue;
        }
        // Each row takes the register after the previous one. A row whose own address says
        // otherwise means the block has a gap or an extra row: any register numbering of it
        // would put some value onto another parameter's register.
        if (m_rows[i].addr != reg) {
            return refuse(QStringLiteral("Блок %1 .. %2: строка ID %3 (%4) имеет адрес %5, "
                                         "а в блоке ей приходится %6")
                              .arg(first, last)
                              .arg(m_rows[i].id)
                              .arg(m_rows[i].name2)
                              .arg(m_rows[i].addr)
                              .arg(reg));
        }
        r.registers.append(reg);
        ++reg;
    }
    if (l == f) {
        r.count = m_rows[f].isPairHigh() ? 2 : 1;
    } else {
        // With the addresses checked this is Addr(last) - start + 1, plus the low word of a
        // pair; counted from the walk, a block ending on a section row cannot come out
        // negative.
        r.count = reg - r.start + (m_rows[l].isPairHigh() && end == l ? 1 : 0);
        if (r.count < 1)
            return refuse(QStringLiteral("Блок %1 .. %2 не содержит регистров").arg(first, last));
    }
    *out = r;
    return true;
}

QString RegisterMap::notFoundText(const QString& name) {
    return QStringLiteral("Параметр '") + name + QStringLiteral("' не найден");
}
