#pragma once

#include "core/value_type.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The comparison of two schemas (or of a schema and a drive read into a scratch document) as
// plain data: no widgets, so it can be checked and timed on its own.
namespace CompareModel {

// One parameter row of a tree, as the tree shows it.
struct Entry {
    QString name;     // element name, the key
    QString caption;  // caption as the tree shows it
    QString unit;     // unit in display units
    QString group;    // caption of the top-level row the parameter sits under, only shown
    QString groupKey; // element name of that row: what groups the table
    ValueType type = ValueType::Group;
    QString stored; // the document's text
    QString shown;  // the value cell: display units, the tree's own formatting, only shown
    // A number's value as the document stores it, and the smallest change the drive keeps of
    // it (its register's scale); 0 when no register is known, and then the schema's decimals
    // are the resolution.
    bool hasNumber = false;
    double number = 0.0;
    double step = 0.0;
    int decimals = 0;
};

// One row of the compare table. A parameter that one side lacks has an empty value there.
struct Row {
    QString group;
    QString groupKey;
    QString name;
    QString caption;
    QString unit;
    QString valueA;
    QString valueB;
    QString storedB; // B's value as its document holds it: what taking it takes
    bool inA = true;
    bool inB = true;
    bool differs = false;
};

// Every parameter of either side, in the tree order of side A (those only B has follow in
// B's order). Numbers differ when they differ at the resolution the drive stores them with
// (their step; without one, the schema's decimals): a change the drive would keep is one, a
// read-back's noise below it is none. Every other type differs when the stored texts differ.
QVector<Row> compare(const QVector<Entry>& a, const QVector<Entry>& b);

int differenceCount(const QVector<Row>& rows);

// Rows the table shows under one heading, or one row of no group (an empty key).
struct Run {
    QString groupKey;
    QVector<int> rows;
};
// The rows at the positions in `shown` (what visibleRows gives), in that order, cut where the
// group changes. A group is its key, whatever its caption reads: two groups captioned alike
// stay two.
QVector<Run> runs(const QVector<Row>& rows, const QVector<int>& shown);

// Positions of the rows to show: only those that differ when onlyDifferences is set, and only
// those whose caption or name contains the filter text (any case) when it is not empty.
QVector<int> visibleRows(const QVector<Row>& rows, const QString& filter, bool onlyDifferences);

// The table as CSV: a header line, then one line per row at the positions in `which` (what
// visibleRows gives). Fields separated by ";" (the decimal separator of a Russian locale is
// the comma), quoted where they hold a separator, a quote or a line break.
QString toCsv(const QVector<Row>& rows, const QVector<int>& which);
QStringList csvHeader();

// What a missing side shows.
QString missingText();

} // namespace CompareModel
