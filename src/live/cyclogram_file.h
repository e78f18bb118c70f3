#pragma once

#include <QString>
#include <QVector>

// A reference profile as read from a cyclogram file: one row per line, blank-separated numbers
// (a comma counts as a decimal point). Column 1 is the speed in "об/мин", column 2 how long the
// row stays in ms, column 3 the 1-based row to go to next (0 ends the profile).
struct CyclogramTable {
    QVector<QVector<double>> rows;

    int rowCount() const { return int(rows.size()); }
    int columnCount() const { return rows.isEmpty() ? 0 : int(rows.first().size()); }
};

namespace CyclogramFile {

// The columns a row must have to be played.
constexpr int RequiredColumns = 4;
// A profile is a few hundred lines at most; anything far larger is not a profile, and reading
// it must not hold the window up.
constexpr qint64 MaxFileBytes = qint64(1024) * 1024;

// The speeds a profile may ask for, in "об/мин".
struct SpeedLimits {
    double minimum = 0.0;
    double maximum = 0.0;
};

// Reads and checks the file. On failure returns false and *error names the file and, where a
// line is at fault, its number. Checked here, so that playing can never leave the table:
// every line has as many values as the first (and at least four), every value is a number,
// every next-row number is 0 or a row of the table, a row's time is not negative, rows that
// lead back to themselves take some time, and (when limits are given) every speed that is
// sent lies within them.
bool read(const QString& path, CyclogramTable* table, QString* error,
          const SpeedLimits* limits = nullptr);
// The same over text already in memory; path is only used in messages.
bool parse(const QString& text, const QString& path, CyclogramTable* table, QString* error,
           const SpeedLimits* limits = nullptr);

} // namespace CyclogramFile
