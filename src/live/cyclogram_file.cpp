#include "cyclogram_file.h"

#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <vector>

namespace CyclogramFile {

namespace {

bool fail(QString* error, const QString& text) {
    if (error)
        *error = text;
    return false;
}

QString lineFault(const QString& path, int line, const QString& what) {
    return QStringLiteral("Файл циклограммы \"%1\", строка %2: %3").arg(path).arg(line).arg(what);
}

// A bad token is quoted, but only its start: a file can hold a word of a megabyte.
QString quoted(const QString& token) {
    constexpr int Shown = 32;
    return token.size() <= Shown ? token : token.left(Shown) + QStringLiteral("…");
}

// A row number or a time must be a whole number in int range.
bool isWhole(double v) {
    return std::isfinite(v) && v == std::floor(v) && std::abs(v) <= 2147483647.0;
}

} // namespace

bool read(const QString& path, CyclogramTable* table, QString* error, const SpeedLimits* limits) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(error, QStringLiteral("Не удалось открыть файл циклограммы \"%1\": %2")
                               .arg(path, file.errorString()));
    // Read no further than the bound, whatever the file claims to be (a device, a pipe).
    const QByteArray bytes = file.read(MaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError)
        return fail(error, QStringLiteral("Не удалось прочитать файл циклограммы \"%1\": %2")
                               .arg(path, file.errorString()));
    if (bytes.size() > MaxFileBytes)
        return fail(error, QStringLiteral("Файл циклограммы \"%1\" слишком велик: больше %2 байт")
                               .arg(path)
                               .arg(MaxFileBytes));
    return parse(QString::fromLocal8Bit(bytes), path, table, error, limits);
}

namespace {

// Rows whose next rows lead back to them without any time passing would be played in an
// endless burst. Returns the first row (0-based) of such a loop, or -1.
int timelessLoop(const CyclogramTable& table) {
    const int n = table.rowCount();
    enum : char { Unseen, OnWalk, Done };
    std::vector<char> state(table.rows.size(), Unseen);
    std::vector<int> walk;
    for (int startRow = 0; startRow < n; ++startRow) {
        walk.clear();
        int r = startRow;
        while (r >= 0 && state[size_t(r)] == Unseen) {
            state[size_t(r)] = OnWalk;
            walk.push_back(r);
            r = int(table.rows[r][3]) - 1;
        }
        if (r >= 0 && state[size_t(r)] == OnWalk) {
            // The walk came back to r: the loop is r up to the end of the walk.
            double time = 0.0;
            for (auto i = std::find(walk.begin(), walk.end(), r); i != walk.end(); ++i)
                time += table.rows[*i][2];
            if (time <= 0.0)
                return r;
        }
        for (int w : walk)
            state[size_t(w)] = Done;
    }
    return -1;
}

} // namespace

bool parse(const QString& text, const QString& path, CyclogramTable* table, QString* error,
           const SpeedLimits* limits) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    CyclogramTable result;
    QVector<int> lineOfRow; // file line of each row, for the next-row check
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QStringList words = lines[i].split(blanks, Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue; // blank lines (a trailing newline, say) hold no row
        QVector<double> row;
        row.reserve(words.size());
        for (QString w : words) {
            w.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            const double v = w.toDouble(&ok);
            if (!ok || !std::isfinite(v))
                return fail(error,
                            lineFault(path, lineNo,
                                      QStringLiteral("\"%1\" не является числом").arg(quoted(w))));
            row.append(v);
        }
        if (result.rows.isEmpty() && row.size() < RequiredColumns)
            return fail(error, lineFault(path, lineNo,
                                         QStringLiteral("нужно не меньше %1 значений, а их %2")
                                             .arg(RequiredColumns)
                                             .arg(row.size())));
        if (!result.rows.isEmpty() && row.size() != result.columnCount())
            return fail(error, lineFault(path, lineNo,
                                         QStringLiteral("%1 значений, а в первой строке %2")
                                             .arg(row.size())
                                             .arg(result.columnCount())));
        result.rows.append(row);
        lineOfRow.append(lineNo);
    }
    if (result.rows.isEmpty())
        return fail(error, QStringLiteral("Файл циклограммы \"%1\" пуст").arg(path));
    for (int r = 0; r < result.rowCount(); ++r) {
        const double time = result.rows[r][2];
        const double next = result.rows[r][3];
        if (!isWhole(time) || time < 0)
            return fail(
                error,
                lineFault(path, lineOfRow[r],
                          QStringLiteral("время шага %1 мс недопустимо").arg(result.rows[r][2])));
        if (!isWhole(next) || next < 0 || next > result.rowCount())
            return fail(error, lineFault(path, lineOfRow[r],
                                         QStringLiteral("следующий шаг %1 вне таблицы (строк %2)")
                                             .arg(next)
                                             .arg(result.rowCount())));
        // The last row's speed is never sent: the profile ends with 0.
        const double speed = result.rows[r][1];
        const auto slack = [](double bound) { return 1e-9 * std::max(1.0, std::abs(bound)); };
        if (limits && next != 0 &&
            (speed < limits->minimum - slack(limits->minimum) ||
             speed > limits->maximum + slack(limits->maximum)))
            return fail(error, lineFault(path, lineOfRow[r],
                                         QStringLiteral("скорость %1 об/мин вне пределов задания "
                                                        "(%2 … %3 об/мин)")
                                             .arg(speed)
                                             .arg(limits->minimum)
                                             .arg(limits->maximum)));
    }
    if (const int loop = timelessLoop(result); loop >= 0)
        return fail(error,
                    lineFault(path, lineOfRow[loop],
                              QStringLiteral("шаги повторяются без задержки (время шагов 0 мс)")));
    *table = std::move(result);
    return true;
}

} // namespace CyclogramFile
