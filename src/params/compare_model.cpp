#include "compare_model.h"

#include "core/number_text.h"

#include <QHash>
#include <algorithm>

namespace CompareModel {

namespace {

// The number in units of its resolution, so that two values the drive would store alike are
// equal.
double inSteps(const Entry& e, double step, int decimals) {
    if (step > 0.0)
        return NumberText::roundHalfEven(e.number / step);
    return NumberText::roundHalfEven(e.number, decimals);
}

bool valuesDiffer(const Entry& a, const Entry& b) {
    if (a.type == ValueType::Number && b.type == ValueType::Number && a.hasNumber && b.hasNumber) {
        const double step = std::max(a.step, b.step);
        const int decimals = std::max(a.decimals, b.decimals);
        return inSteps(a, step, decimals) != inSteps(b, step, decimals);
    }
    return a.stored != b.stored;
}

Row rowOf(const Entry& e) {
    Row row;
    row.group = e.group;
    row.groupKey = e.groupKey;
    row.name = e.name;
    row.caption = e.caption;
    row.unit = e.unit;
    return row;
}

QString csvField(const QString& text) {
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QVector<Run> runs(const QVector<Row>& rows, const QVector<int>& shown) {
    QVector<Run> result;
    for (int i : shown) {
        const QString& key = rows[i].groupKey;
        if (key.isEmpty() || result.isEmpty() || result.back().groupKey != key)
            result.append(Run{key, {}});
        result.back().rows.append(i);
    }
    return result;
}

QString missingText() {
    return QStringLiteral("—");
}

QVector<Row> compare(const QVector<Entry>& a, const QVector<Entry>& b) {
    QHash<QString, int> inB;
    inB.reserve(b.size());
    for (int i = 0; i < b.size(); ++i)
        inB.insert(b[i].name, i);

    QVector<Row> rows;
    rows.reserve(a.size());
    QHash<QString, bool> seenInA;
    seenInA.reserve(a.size());
    for (const Entry& ea : a) {
        seenInA.insert(ea.name, true);
        Row row = rowOf(ea);
        row.valueA = ea.shown;
        const auto it = inB.constFind(ea.name);
        if (it == inB.constEnd()) {
            row.inB = false;
            row.valueB = missingText();
            row.differs = true;
        } else {
            const Entry& eb = b[*it];
            row.valueB = eb.shown;
            row.storedB = eb.stored;
            row.differs = valuesDiffer(ea, eb);
        }
        rows.append(row);
    }
    for (const Entry& eb : b) {
        if (seenInA.contains(eb.name))
            continue;
        Row row = rowOf(eb);
        row.inA = false;
        row.valueA = missingText();
        row.valueB = eb.shown;
        row.storedB = eb.stored;
        row.differs = true;
        rows.append(row);
    }
    return rows;
}

int differenceCount(const QVector<Row>& rows) {
    int count = 0;
    for (const Row& row : rows)
        count += row.differs ? 1 : 0;
    return count;
}

QVector<int> visibleRows(const QVector<Row>& rows, const QString& filter, bool onlyDifferences) {
    const QString needle = filter.trimmed();
    QVector<int> shown;
    for (int i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        if (onlyDifferences && !row.differs)
            continue;
        if (!needle.isEmpty() && !row.caption.contains(needle, Qt::CaseInsensitive) &&
            !row.name.contains(needle, Qt::CaseInsensitive))
            continue;
        shown.append(i);
    }
    return shown;
}

QStringList csvHeader() {
    return {QStringLiteral("Группа"),  QStringLiteral("Параметр"),   QStringLiteral("Имя"),
            QStringLiteral("Единица"), QStringLiteral("Значение A"), QStringLiteral("Значение B")};
}

QString toCsv(const QVector<Row>& rows, const QVector<int>& which) {
    QString out = csvHeader().join(QLatin1Char(';')) + QLatin1String("\r\n");
    for (int i : which) {
        const Row& row = rows.at(i);
        const QStringList fields = {row.group, row.caption, row.name,
                                    row.unit,  row.valueA,  row.valueB};
        QStringList cells;
        for (const QString& f : fields)
            cells << csvField(f);
        out += cells.join(QLatin1Char(';')) + QLatin1String("\r\n");
    }
    return out;
}

} // namespace CompareModel
