#pragma once

#include <QDateTime>
#include <QString>
#include <vector>

// A capture taken away as CSV. Fields are separated by ';' and numbers use the program's
// number format (the running locale's decimal separator), so a decimal comma never splits a
// field and spreadsheets of the same locale read the numbers as numbers.
//
//   Переменная;Скорость Nr
//   Единица;об/мин
//   Масштаб, ед./В;1000
//   DeltaT, с;0,1
//   Дата;<date and time as the program writes them>
//   (empty line)
//   Время, с;Значение, об/мин;Напряжение, В
//   0;12,5;0,0125
//   ...
struct OscCsvCapture {
    QString variable; // the combo text
    QString unit;     // without brackets
    double scale = 1.0;
    double deltaT = 0.1;
    QDateTime date;
    // Decimals of the variable's monitor row (DecPl), as the trees show it; -1: every digit.
    // The values are written at them, the volts at as many more as the scale needs.
    int decimals = -1;
    std::vector<double> values; // in the variable's unit
    std::vector<double> volts;  // as the screen shows them
    std::vector<double> times;  // filled by read(); write() takes i * deltaT
};

namespace OscCsv {

QString text(const OscCsvCapture& capture);
bool write(const QString& path, const OscCsvCapture& capture, QString* error = nullptr);
// Reads what write() wrote; false when the text is not such a file.
bool read(const QString& path, OscCsvCapture* capture, QString* error = nullptr);

} // namespace OscCsv
