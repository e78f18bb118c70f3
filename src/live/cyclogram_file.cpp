#include "cyclogram_file.h"

#include <QFile>
#include <QRegularExpression>
#include <cmath>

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

// A row number or a time must be a whole number in int range.
bool isWhole(double v) {
    return std::isfinite(v) && v == std::floor(v) && std::abs(v) <= 2147483647.0;
}

} // namespace

bool read(const QString& path, CyclogramTable* table, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(error, QStringLiteral("Не удалось открыть файл циклограммы \"%1\": %2")
                               .arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return fail(error, QStringLiteral("Не удалось прочитать файл циклограммы \"%1\": %2")
                               .arg(path, file.errorString()));
    return parse(QString::fromLocal8Bit(bytes), path, table, error);
}

bool parse(const QString& text, const QString& path, CyclogramTable* table, QString* error) {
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
                return fail(error, lineFault(path, lineNo,
                                             QStringLiteral("\"%1\" не является числом").arg(w)));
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
    }
    *table = std::move(result);
    return true;
}

} // namespace CyclogramFile
