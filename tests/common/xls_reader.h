#pragma once

// Reads a written .xls back through an independent reader (python3 with xlrd, the script
// read_xls.py beside this file) so that the tests check the file, not our own idea of it.

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <map>
#include <utility>

#ifndef TORVANE_SOURCE_DIR
#error "xls_reader.h needs TORVANE_SOURCE_DIR"
#endif

struct ReadCell {
    QString text;
    bool blank = true;
    double points = 0;
    bool bold = false;
    int halign = 0; // 0 general, 1 left
    int indent = 0;
    int left = 0, right = 0, top = 0, bottom = 0; // line styles, 1 thin
};

// How the sheet prints, from its WSBOOL and SETUP records and the Print_Titles name.
struct ReadPrint {
    bool fitToPage = false;
    bool landscape = false;
    int paper = 0;
    int scale = 0;
    int fitWidth = -1;
    int fitHeight = -1;
    double headerMargin = 0;
    double footerMargin = 0;
    int titleFirstRow = -1, titleLastRow = -1; // -1: no rows repeated
    int titleFirstColumn = -1, titleLastColumn = -1;
};

struct ReadSheet {
    QString name;
    int rows = 0;
    int columns = 0;
    std::map<int, int> widths; // column -> width in 1/256 of a character
    int selectedRow = -1;
    int selectedColumn = -1;
    ReadPrint print;
    std::map<std::pair<int, int>, ReadCell> cells;

    const ReadCell* cell(int row, int column) const {
        auto it = cells.find({row, column});
        return it == cells.end() ? nullptr : &it->second;
    }
    QString text(int row, int column) const {
        const ReadCell* c = cell(row, column);
        return c ? c->text : QString();
    }
};

struct ReadBook {
    bool ok = false;
    QString error; // what the reader said when it could not read the file
    QList<ReadSheet> sheets;
};

inline ReadBook readXls(const QString& path) {
    ReadBook book;
    // Debian's python3 is the one python3-xlrd is installed for.
    QString python =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    QProcess reader;
    reader.start(python, {QStringLiteral(TORVANE_SOURCE_DIR "/tests/common/read_xls.py"), path});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0) {
        book.error = QString::fromUtf8(reader.readAllStandardError()) + reader.errorString();
        return book;
    }
    const QJsonObject root = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
    const QJsonArray sheets = root.value(QStringLiteral("sheets")).toArray();
    for (const auto& s : sheets) {
        const QJsonObject o = s.toObject();
        ReadSheet sheet;
        sheet.name = o.value(QStringLiteral("name")).toString();
        sheet.rows = o.value(QStringLiteral("nrows")).toInt();
        sheet.columns = o.value(QStringLiteral("ncols")).toInt();
        const QJsonObject widths = o.value(QStringLiteral("widths")).toObject();
        for (auto it = widths.begin(); it != widths.end(); ++it)
            sheet.widths[it.key().toInt()] = it.value().toInt();
        const QJsonArray selected = o.value(QStringLiteral("selected")).toArray();
        if (selected.size() == 2) {
            sheet.selectedRow = selected.at(0).toInt();
            sheet.selectedColumn = selected.at(1).toInt();
        }
        const QJsonObject print = o.value(QStringLiteral("print")).toObject();
        sheet.print.fitToPage = print.value(QStringLiteral("fitToPage")).toBool();
        sheet.print.landscape = print.value(QStringLiteral("landscape")).toBool();
        sheet.print.paper = print.value(QStringLiteral("paper")).toInt();
        sheet.print.scale = print.value(QStringLiteral("scale")).toInt();
        sheet.print.fitWidth = print.value(QStringLiteral("fitWidth")).toInt(-1);
        sheet.print.fitHeight = print.value(QStringLiteral("fitHeight")).toInt(-1);
        const QJsonArray margins = print.value(QStringLiteral("margins")).toArray();
        sheet.print.headerMargin = margins.at(0).toDouble();
        sheet.print.footerMargin = margins.at(1).toDouble();
        const QJsonObject titles = o.value(QStringLiteral("printTitles")).toObject();
        if (!titles.isEmpty()) {
            const QJsonArray rows = titles.value(QStringLiteral("rows")).toArray();
            const QJsonArray columns = titles.value(QStringLiteral("columns")).toArray();
            sheet.print.titleFirstRow = rows.at(0).toInt();
            sheet.print.titleLastRow = rows.at(1).toInt();
            sheet.print.titleFirstColumn = columns.at(0).toInt();
            sheet.print.titleLastColumn = columns.at(1).toInt();
        }
        const QJsonArray cells = o.value(QStringLiteral("cells")).toArray();
        for (const auto& v : cells) {
            const QJsonObject c = v.toObject();
            ReadCell cell;
            cell.text = c.value(QStringLiteral("text")).toString();
            cell.blank = c.value(QStringLiteral("type")).toInt() != 1; // 1: text
            cell.points = c.value(QStringLiteral("points")).toDouble();
            cell.bold = c.value(QStringLiteral("bold")).toBool();
            cell.halign = c.value(QStringLiteral("halign")).toInt();
            cell.indent = c.value(QStringLiteral("indent")).toInt();
            const QJsonObject b = c.value(QStringLiteral("borders")).toObject();
            cell.left = b.value(QStringLiteral("left")).toInt();
            cell.right = b.value(QStringLiteral("right")).toInt();
            cell.top = b.value(QStringLiteral("top")).toInt();
            cell.bottom = b.value(QStringLiteral("bottom")).toInt();
            sheet.cells[{c.value(QStringLiteral("row")).toInt(),
                         c.value(QStringLiteral("col")).toInt()}] = cell;
        }
        book.sheets.append(sheet);
    }
    book.ok = !book.sheets.isEmpty();
    if (!book.ok)
        book.error = QStringLiteral("no sheets read");
    return book;
}
