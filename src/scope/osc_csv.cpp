#include "scope/osc_csv.h"

#include "core/number_text.h"
#include "core/schema_document.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

const QChar separator = QLatin1Char(';');

QString headerLine(const char* label, const QString& value) {
    return QString::fromUtf8(label) + separator + value;
}

// A sample as its row shows it: the decoded value carries read-back noise below the row's
// decimals ("1500,00002808092") that no one measured.
double rounded(double value, int decimals) {
    return decimals < 0 ? value : NumberText::roundHalfEven(value, std::min(decimals, 15));
}

// The volts of a value at its decimals: value / scale needs about log10(scale) decimals more.
int voltDecimals(int decimals, double scale) {
    if (decimals < 0 || !std::isfinite(scale) || scale == 0.0)
        return -1;
    const double extra = std::ceil(std::log10(std::abs(scale)));
    return std::clamp(decimals + int(std::max(0.0, extra)), 0, 15);
}

} // namespace

namespace OscCsv {

QString text(const OscCsvCapture& c) {
    QStringList lines;
    lines << headerLine("Переменная", c.variable) << headerLine("Единица", c.unit)
          << headerLine("Масштаб, ед./В", NumberText::fromNumber(c.scale))
          << headerLine("DeltaT, с", NumberText::fromNumber(c.deltaT))
          << headerLine("Дата", SchemaDocument::dateTimeText(c.date)) << QString()
          << QStringLiteral("Время, с;Значение, %1;Напряжение, В").arg(c.unit);
    const std::size_t n = std::min(c.values.size(), c.volts.size());
    const int voltPlaces = voltDecimals(c.decimals, c.scale);
    for (std::size_t i = 0; i < n; ++i) {
        const double value = rounded(c.values[i], c.decimals);
        const double volts = rounded(c.volts[i], voltPlaces);
        lines << NumberText::fromNumber(static_cast<double>(i) * c.deltaT) + separator +
                     NumberText::fromNumber(value) + separator + NumberText::fromNumber(volts);
    }
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

bool write(const QString& path, const OscCsvCapture& capture, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A byte-order mark, so that spreadsheets take the Cyrillic header as UTF-8.
    file.write("\xEF\xBB\xBF");
    file.write(text(capture).toUtf8());
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool read(const QString& path, OscCsvCapture* c, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QStringList lines = QString::fromUtf8(bytes).split(QStringLiteral("\r\n"));
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (lines.size() < 7)
        return fail(QStringLiteral("too short"));
    auto field = [&lines](int line) { return lines[line].section(separator, 1); };
    bool okScale = false;
    bool okDt = false;
    c->variable = field(0);
    c->unit = field(1);
    c->scale = NumberText::toNumber(field(2), &okScale);
    c->deltaT = NumberText::toNumber(field(3), &okDt);
    c->date = QDateTime();
    c->values.clear();
    c->volts.clear();
    c->times.clear();
    if (!okScale || !okDt)
        return fail(QStringLiteral("bad header"));
    for (int i = 7; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        const QStringList f = lines[i].split(separator);
        bool ok[3] = {};
        if (f.size() != 3)
            return fail(QStringLiteral("line %1").arg(i + 1));
        const double time = NumberText::toNumber(f[0], &ok[0]);
        const double value = NumberText::toNumber(f[1], &ok[1]);
        const double volt = NumberText::toNumber(f[2], &ok[2]);
        if (!ok[0] || !ok[1] || !ok[2])
            return fail(QStringLiteral("line %1").arg(i + 1));
        c->times.push_back(time);
        c->values.push_back(value);
        c->volts.push_back(volt);
    }
    return true;
}

} // namespace OscCsv
