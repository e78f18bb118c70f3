#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <utility>

// A one-sheet workbook in the legacy binary spreadsheet format (.xls: BIFF8 records in the
// Workbook stream of a compound file). It holds only what a text table with a heading block
// needs: text cells through the shared string table, fonts of any size with or without bold,
// left alignment with an indent, thin cell borders, column widths, the sheet name, the
// selected cell and how the sheet prints (orientation, fit to the page width, rows repeated on
// every page). Cells are text only: the exported values keep exactly the text the user sees.
class XlsWorkbook {
public:
    // Sheet limits of the format.
    static constexpr int maxRows = 65536;
    static constexpr int maxColumns = 256;
    static constexpr int maxSheetNameLength = 31;
    static constexpr int maxTextLength = 32767;

    struct CellFormat {
        int fontPoints = 10;
        bool bold = false;
        bool alignLeft = false; // otherwise the general alignment
        int indent = 0;         // levels 0..15, with left alignment
        bool borderLeft = false;
        bool borderRight = false;
        bool borderTop = false;
        bool borderBottom = false;

        bool operator<(const CellFormat& other) const;
        bool operator==(const CellFormat& other) const { return !(*this < other || other < *this); }
    };

    // A name the format accepts: the characters []:*?/\ become '_', apostrophes at either end
    // are dropped, the rest is cut to 31 characters; nothing left gives "Лист1".
    static QString validSheetName(const QString& wanted);

    // The name is made valid as above.
    void setSheetName(const QString& name);
    QString sheetName() const { return m_sheetName; }

    // Rows and columns count from 0. A cell outside the sheet is refused (false); a text longer
    // than a cell holds is cut.
    bool setText(int row, int column, const QString& text);
    // The format of a cell, created blank if it had none yet. Outside the sheet: nullptr.
    CellFormat* format(int row, int column);
    // One thin line around the block of cells, added to what the cells have already.
    void addOutline(int firstRow, int firstColumn, int lastRow, int lastColumn);
    // Width in characters of the default font.
    void setColumnWidth(int column, double characters);
    void setSelectedCell(int row, int column);

    // Printing: landscape or portrait (the default) on A4.
    void setLandscape(bool landscape) { m_landscape = landscape; }
    bool isLandscape() const { return m_landscape; }
    // Scaled down to one page wide, as many pages tall as the rows need; otherwise at 100 %.
    void setFitToPageWidth(bool fit) { m_fitToPageWidth = fit; }
    bool fitsToPageWidth() const { return m_fitToPageWidth; }
    // Rows printed at the top of every page (from 0, both included); a row outside the sheet
    // or first after last repeats nothing.
    void setRepeatedRows(int first, int last);
    bool hasRepeatedRows() const { return m_repeatFirst >= 0; }

    // The whole file.
    QByteArray toBytes() const;
    // Writes the file, replacing one that exists. False with *error (the system's reason) when
    // it cannot be written, for example a read-only or locked file or a missing folder.
    bool save(const QString& path, QString* error = nullptr) const;

private:
    struct Cell {
        QString text;
        bool hasText = false;
        CellFormat format;
    };

    struct Catalogue;
    Catalogue catalogue() const;
    qsizetype writeGlobals(QByteArray& out, const Catalogue& c) const;
    void writePrintTitles(QByteArray& out) const;
    void writePageSetup(QByteArray& out) const;
    void writeSheetHead(QByteArray& out) const;
    void writeCells(QByteArray& out, const Catalogue& c) const;
    void writeSheetTail(QByteArray& out) const;
    QByteArray workbookStream() const;

    QString m_sheetName = QStringLiteral("Лист1");
    std::map<std::pair<int, int>, Cell> m_cells; // (row, column) in writing order
    std::map<int, int> m_columnWidths;           // column -> width in 1/256 of a character
    int m_selectedRow = 0;
    int m_selectedColumn = 0;
    bool m_landscape = false;
    bool m_fitToPageWidth = false;
    int m_repeatFirst = -1;
    int m_repeatLast = -1;
};
