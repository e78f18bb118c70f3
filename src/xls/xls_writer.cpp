#include "xls/xls_writer.h"

#include "core/le_bytes.h"
#include "xls/compound_file.h"

#include <QFile>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

using namespace LeBytes;

namespace {

// Record types used.
enum : quint16 {
    RecordBof = 0x0809,
    RecordEof = 0x000A,
    RecordCodePage = 0x0042,
    RecordWindow1 = 0x003D,
    RecordFont = 0x0031,
    RecordXf = 0x00E0,
    RecordStyle = 0x0293,
    RecordBoundSheet = 0x0085,
    RecordSst = 0x00FC,
    RecordExtSst = 0x00FF,
    RecordContinue = 0x003C,
    RecordDimensions = 0x0200,
    RecordColInfo = 0x007D,
    RecordRow = 0x0208,
    RecordLabelSst = 0x00FD,
    RecordBlank = 0x0201,
    RecordWindow2 = 0x023E,
    RecordSelection = 0x001D,
    RecordSupBook = 0x01AE,
    RecordExternSheet = 0x0017,
    RecordName = 0x0018,
    RecordWsBool = 0x0081,
    RecordSetup = 0x00A1,
};

// The longest record body; longer data goes on in CONTINUE records.
constexpr int maxRecordData = 8224;
// Excel expects the fifteen style formats first; cell formats follow.
constexpr int styleXfCount = 15;
// Font index 4 does not exist in the format: the fifth FONT record has index 5.
constexpr int defaultFontRecords = 4;
constexpr quint16 colourBlack = 8;
constexpr quint16 lineThin = 1;
constexpr int rowBlock = 32;
constexpr int defaultRowHeight = 255; // twips, for the 10-point font
constexpr quint8 builtinPrintTitles = 0x07;
constexpr quint8 ptgArea3d = 0x3B;
constexpr quint16 paperA4 = 9;
// Automatic page breaks shown, outline summaries below and right, row outline symbols shown.
constexpr quint16 wsBoolDefault = 0x04C1;
constexpr quint16 wsBoolFitToPage = 0x0100;
constexpr quint16 setupPortrait = 0x0002;

void record(QByteArray& stream, quint16 type, const QByteArray& body) {
    put16(stream, type);
    put16(stream, quint16(body.size()));
    stream.append(body);
}

QByteArray bof(quint16 kind) {
    QByteArray b;
    put16(b, 0x0600); // BIFF8
    put16(b, kind);
    put16(b, 0x0DBB); // build
    put16(b, 0x07CC); // year
    put32(b, 0);      // file history
    put32(b, 0x06);   // lowest version that may read the file
    return b;
}

struct FontKey {
    int points;
    bool bold;
    bool operator==(const FontKey& o) const { return points == o.points && bold == o.bold; }
};

QByteArray fontRecord(const FontKey& f) {
    QByteArray b;
    put16(b, quint16(f.points * 20)); // twips
    put16(b, f.bold ? 0x0001 : 0);    // the old bold flag, kept beside the weight
    put16(b, 0x7FFF);                 // automatic colour
    put16(b, f.bold ? 700 : 400);
    put16(b, 0); // no super- or subscript
    put8(b, 0);  // no underline
    put8(b, 0);  // family
    put8(b, 0);  // character set
    put8(b, 0);
    const QByteArray name("Arial");
    put8(b, quint8(name.size()));
    put8(b, 0); // 8-bit characters
    b.append(name);
    return b;
}

QByteArray styleXf() {
    QByteArray b;
    put16(b, 0);      // font
    put16(b, 0);      // number format: General
    put16(b, 0xFFF5); // locked, style format, no parent
    put8(b, 0x20);    // general, bottom
    put8(b, 0);
    put8(b, 0);
    put8(b, 0);
    put32(b, 0);
    put32(b, 0);
    put16(b, 0x20C0); // pattern colours: system foreground and background
    return b;
}

QByteArray cellXf(const XlsWorkbook::CellFormat& f, quint16 font) {
    QByteArray b;
    put16(b, font);
    put16(b, 0);      // General
    put16(b, 0x0001); // locked cell format, parent: the Normal style
    put8(b, quint8((f.alignLeft ? 1 : 0) | (2 << 4)));
    put8(b, 0); // no rotation
    put8(b, quint8(std::clamp(f.indent, 0, 15)));
    put8(b, 0xFC); // every attribute group is the cell's own
    const auto line = [](bool on) { return on ? lineThin : quint16(0); };
    const auto colour = [](bool on) { return on ? colourBlack : quint16(0); };
    quint32 edges = quint32(line(f.borderLeft)) | quint32(line(f.borderRight)) << 4 |
                    quint32(line(f.borderTop)) << 8 | quint32(line(f.borderBottom)) << 12 |
                    quint32(colour(f.borderLeft)) << 16 | quint32(colour(f.borderRight)) << 23;
    put32(b, edges);
    put32(b, quint32(colour(f.borderTop)) | quint32(colour(f.borderBottom)) << 7);
    put16(b, 0x20C0);
    return b;
}

// Rows have the height of their largest font.
int rowHeightFor(int points) {
    return points <= 10 ? defaultRowHeight : (points * 20 * 13 + 5) / 10;
}

// The shared string table, written across CONTINUE records as needed, and its index for
// quick lookup (EXTSST).
void writeSst(QByteArray& stream, const std::vector<QString>& strings, int totalRefs) {
    const int bucket = std::max(8, int(strings.size()) / 128 + 1);
    QByteArray extsst;
    put16(extsst, quint16(bucket));

    QByteArray body;
    put32(body, quint32(totalRefs));
    put32(body, quint32(strings.size()));
    quint16 type = RecordSst;
    const auto flush = [&] {
        record(stream, type, body);
        body.clear();
        type = RecordContinue;
    };
    for (size_t i = 0; i < strings.size(); ++i) {
        const QString& s = strings[i];
        // The string's header and its first character stay in one record.
        if (body.size() + 3 + (s.isEmpty() ? 0 : 2) > maxRecordData)
            flush();
        if (i % size_t(bucket) == 0) {
            put32(extsst, quint32(stream.size() + 4 + body.size()));
            put16(extsst, quint16(4 + body.size()));
            put16(extsst, 0);
        }
        put16(body, quint16(s.size()));
        put8(body, 0x01); // 16-bit characters
        int done = 0;
        while (done < s.size()) {
            const int room = (maxRecordData - int(body.size())) / 2;
            if (room == 0) {
                flush();
                put8(body, 0x01); // a continued string repeats its character width
                continue;
            }
            const int take = std::min(room, int(s.size()) - done);
            putUtf16(body, s.mid(done, take));
            done += take;
        }
    }
    flush();
    record(stream, RecordExtSst, extsst);
}

} // namespace

bool XlsWorkbook::CellFormat::operator<(const CellFormat& o) const {
    return std::tie(fontPoints, bold, alignLeft, indent, borderLeft, borderRight, borderTop,
                    borderBottom) < std::tie(o.fontPoints, o.bold, o.alignLeft, o.indent,
                                             o.borderLeft, o.borderRight, o.borderTop,
                                             o.borderBottom);
}

QString XlsWorkbook::validSheetName(const QString& wanted) {
    QString name = wanted;
    for (QChar& c : name) {
        if (QStringLiteral("[]:*?/\\").contains(c))
            c = QLatin1Char('_');
    }
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    name.truncate(maxSheetNameLength);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    return name.isEmpty() ? QStringLiteral("Лист1") : name;
}

void XlsWorkbook::setSheetName(const QString& name) {
    m_sheetName = validSheetName(name);
}

bool XlsWorkbook::setText(int row, int column, const QString& text) {
    if (!format(row, column))
        return false;
    Cell& cell = m_cells[{row, column}];
    cell.text = text.left(maxTextLength);
    cell.hasText = true;
    return true;
}

XlsWorkbook::CellFormat* XlsWorkbook::format(int row, int column) {
    if (row < 0 || row >= maxRows || column < 0 || column >= maxColumns)
        return nullptr;
    return &m_cells[{row, column}].format;
}

void XlsWorkbook::addOutline(int firstRow, int firstColumn, int lastRow, int lastColumn) {
    for (int c = firstColumn; c <= lastColumn; ++c) {
        if (CellFormat* f = format(firstRow, c))
            f->borderTop = true;
        if (CellFormat* f = format(lastRow, c))
            f->borderBottom = true;
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        if (CellFormat* f = format(r, firstColumn))
            f->borderLeft = true;
        if (CellFormat* f = format(r, lastColumn))
            f->borderRight = true;
    }
}

void XlsWorkbook::setColumnWidth(int column, double characters) {
    if (column >= 0 && column < maxColumns)
        m_columnWidths[column] = int(std::clamp(characters, 0.0, 255.0) * 256);
}

void XlsWorkbook::setRepeatedRows(int first, int last) {
    const bool valid = first >= 0 && first <= last && last < maxRows;
    m_repeatFirst = valid ? first : -1;
    m_repeatLast = valid ? last : -1;
}

void XlsWorkbook::setSelectedCell(int row, int column) {
    m_selectedRow = std::clamp(row, 0, maxRows - 1);
    m_selectedColumn = std::clamp(column, 0, maxColumns - 1);
}

// Fonts, cell formats and shared strings, each numbered in order of first use, and per cell (in
// writing order) its format and string.
struct XlsWorkbook::Catalogue {
    struct Placed {
        int xf;
        int sst; // -1: blank
    };
    std::vector<FontKey> fonts{{10, false}};
    std::map<CellFormat, int> xfIndex{{CellFormat(), styleXfCount}};
    std::vector<std::pair<CellFormat, quint16>> xfs{{CellFormat(), 0}};
    QHash<QString, int> stringIndex;
    std::vector<QString> strings;
    int stringRefs = 0;
    std::vector<Placed> placed;

    int xfFor(const CellFormat& format) {
        auto xf = xfIndex.find(format);
        if (xf != xfIndex.end())
            return xf->second;
        const FontKey key{format.fontPoints, format.bold};
        auto font = std::find(fonts.begin(), fonts.end(), key);
        if (font == fonts.end())
            font = fonts.insert(fonts.end(), key);
        const int f = int(font - fonts.begin());
        const int index = styleXfCount + int(xfs.size());
        xfIndex.emplace(format, index);
        xfs.emplace_back(format, quint16(f == 0 ? 0 : f + defaultFontRecords));
        return index;
    }
    int stringFor(const QString& text) {
        ++stringRefs;
        auto s = stringIndex.constFind(text);
        if (s != stringIndex.constEnd())
            return *s;
        strings.push_back(text);
        return *stringIndex.insert(text, int(strings.size()) - 1);
    }
};

XlsWorkbook::Catalogue XlsWorkbook::catalogue() const {
    Catalogue c;
    c.placed.reserve(m_cells.size());
    for (const auto& [pos, cell] : m_cells)
        c.placed.push_back({c.xfFor(cell.format), cell.hasText ? c.stringFor(cell.text) : -1});
    return c;
}

// Workbook globals; returns where the sheet's stream position goes.
qsizetype XlsWorkbook::writeGlobals(QByteArray& out, const Catalogue& c) const {
    record(out, RecordBof, bof(0x0005));
    QByteArray codePage;
    put16(codePage, 1200); // UTF-16
    record(out, RecordCodePage, codePage);

    QByteArray window;
    put16(window, 0);
    put16(window, 0);
    put16(window, 0x3A98);
    put16(window, 0x2328);
    put16(window, 0x0038); // scroll bars and sheet tabs shown
    put16(window, 0);      // active sheet
    put16(window, 0);      // first tab shown
    put16(window, 1);      // sheets selected
    put16(window, 600);    // tab bar width ratio
    record(out, RecordWindow1, window);

    for (int i = 0; i < defaultFontRecords; ++i)
        record(out, RecordFont, fontRecord(c.fonts.front()));
    for (size_t i = 1; i < c.fonts.size(); ++i)
        record(out, RecordFont, fontRecord(c.fonts[i]));
    for (int i = 0; i < styleXfCount; ++i) {
        QByteArray b = styleXf();
        if (i > 0)
            b[9] = char(0xF4); // only the Normal style defines every attribute group
        record(out, RecordXf, b);
    }
    for (const auto& [format, font] : c.xfs)
        record(out, RecordXf, cellXf(format, font));

    QByteArray style;
    put16(style, 0x8000); // built-in style on format 0
    put8(style, 0);       // Normal
    put8(style, 0xFF);
    record(out, RecordStyle, style);

    QByteArray sheet;
    put32(sheet, 0); // sheet position, patched by the caller
    put8(sheet, 0);  // visible
    put8(sheet, 0);  // worksheet
    put8(sheet, quint8(m_sheetName.size()));
    put8(sheet, 0x01);
    putUtf16(sheet, m_sheetName);
    const qsizetype sheetOffsetAt = out.size() + 4;
    record(out, RecordBoundSheet, sheet);

    writePrintTitles(out);
    writeSst(out, c.strings, c.stringRefs);
    record(out, RecordEof, QByteArray());
    return sheetOffsetAt;
}

// The rows repeated on every page: the built-in name Print_Titles, local to the sheet, whose
// formula is a 3-D reference to the whole rows. A 3-D reference names its sheet through the
// workbook's own entry in the external reference table.
void XlsWorkbook::writePrintTitles(QByteArray& out) const {
    if (!hasRepeatedRows())
        return;
    QByteArray supBook;
    put16(supBook, 1);      // sheets in this workbook
    put16(supBook, 0x0401); // marks the entry as this workbook itself
    record(out, RecordSupBook, supBook);
    QByteArray externSheet;
    put16(externSheet, 1); // one entry: this workbook, from its sheet 0 to sheet 0
    put16(externSheet, 0);
    put16(externSheet, 0);
    put16(externSheet, 0);
    record(out, RecordExternSheet, externSheet);

    QByteArray formula;
    put8(formula, ptgArea3d);
    put16(formula, 0); // the entry above
    put16(formula, quint16(m_repeatFirst));
    put16(formula, quint16(m_repeatLast));
    put16(formula, 0);                       // column A, absolute
    put16(formula, quint16(maxColumns - 1)); // column IV, absolute
    QByteArray name;
    put16(name, 0x0020); // built-in name
    put8(name, 0);       // no shortcut key
    put8(name, 1);       // the name is one code
    put16(name, quint16(formula.size()));
    put16(name, 0);
    put16(name, 1); // local to the first sheet (1-based)
    put8(name, 0);  // no menu text, description, help topic or status text
    put8(name, 0);
    put8(name, 0);
    put8(name, 0);
    put8(name, 0); // 8-bit characters
    put8(name, builtinPrintTitles);
    name.append(formula);
    record(out, RecordName, name);
}

// Scaling by pages or in percent (WSBOOL), then paper, orientation and fit (SETUP).
void XlsWorkbook::writePageSetup(QByteArray& out) const {
    QByteArray wsBool;
    put16(wsBool, wsBoolDefault | (m_fitToPageWidth ? wsBoolFitToPage : 0));
    record(out, RecordWsBool, wsBool);

    QByteArray setup;
    put16(setup, paperA4);
    put16(setup, 100);                      // scale in percent, used when not fitted
    put16(setup, 1);                        // first page number
    put16(setup, m_fitToPageWidth ? 1 : 0); // pages wide
    put16(setup, 0);                        // pages tall: as many as needed
    // Orientation, paper and scale are set (no "not initialised" flags).
    put16(setup, m_landscape ? 0 : setupPortrait);
    put16(setup, 600); // print resolution, dots per inch
    put16(setup, 600);
    // Header and footer margins in inches, as little-endian doubles.
    const double marginInches = 0.5;
    quint64 bits = 0;
    std::memcpy(&bits, &marginInches, sizeof bits);
    for (int i = 0; i < 2; ++i) {
        put32(setup, quint32(bits & 0xFFFFFFFFu));
        put32(setup, quint32(bits >> 32));
    }
    put16(setup, 1); // copies
    record(out, RecordSetup, setup);
}

// Print settings, column widths and the used range.
void XlsWorkbook::writeSheetHead(QByteArray& out) const {
    record(out, RecordBof, bof(0x0010));
    writePageSetup(out);
    for (const auto& [column, width] : m_columnWidths) {
        QByteArray b;
        put16(b, quint16(column));
        put16(b, quint16(column));
        put16(b, quint16(width));
        put16(b, styleXfCount);
        put16(b, 0);
        put16(b, 0);
        record(out, RecordColInfo, b);
    }
    int lastRow = -1;
    int firstCol = maxColumns;
    int lastCol = -1;
    for (const auto& [pos, cell] : m_cells) {
        lastRow = std::max(lastRow, pos.first);
        firstCol = std::min(firstCol, pos.second);
        lastCol = std::max(lastCol, pos.second);
    }
    const int firstRow = m_cells.empty() ? 0 : m_cells.begin()->first.first;
    QByteArray b;
    put32(b, quint32(firstRow));
    put32(b, quint32(lastRow + 1));
    put16(b, quint16(m_cells.empty() ? 0 : firstCol));
    put16(b, quint16(lastCol + 1));
    put16(b, 0);
    record(out, RecordDimensions, b);
}

// Cells in blocks of 32 rows, each block led by its row records.
void XlsWorkbook::writeCells(QByteArray& out, const Catalogue& c) const {
    struct RowInfo {
        int row, firstCol, lastCol, points;
    };
    std::vector<RowInfo> rows;
    for (const auto& [pos, cell] : m_cells) {
        if (rows.empty() || rows.back().row != pos.first)
            rows.push_back({pos.first, pos.second, pos.second, cell.format.fontPoints});
        rows.back().lastCol = pos.second;
        rows.back().points = std::max(rows.back().points, cell.format.fontPoints);
    }
    auto cellIt = m_cells.begin();
    size_t placedAt = 0;
    for (size_t first = 0; first < rows.size();) {
        const int blockEnd = (rows[first].row / rowBlock + 1) * rowBlock;
        size_t last = first;
        for (; last < rows.size() && rows[last].row < blockEnd; ++last) {
            const RowInfo& r = rows[last];
            const int height = rowHeightFor(r.points);
            QByteArray b;
            put16(b, quint16(r.row));
            put16(b, quint16(r.firstCol));
            put16(b, quint16(r.lastCol + 1));
            put16(b, quint16(height));
            put16(b, 0);
            put16(b, 0);
            // Bit 8 is always set; bit 6: the height is not the default one.
            put32(b, 0x0100u | (height != defaultRowHeight ? 0x40u : 0u) |
                         quint32(styleXfCount) << 16);
            record(out, RecordRow, b);
        }
        for (; cellIt != m_cells.end() && cellIt->first.first < blockEnd; ++cellIt, ++placedAt) {
            const Catalogue::Placed& p = c.placed[placedAt];
            QByteArray b;
            put16(b, quint16(cellIt->first.first));
            put16(b, quint16(cellIt->first.second));
            put16(b, quint16(p.xf));
            if (p.sst >= 0)
                put32(b, quint32(p.sst));
            record(out, p.sst >= 0 ? RecordLabelSst : RecordBlank, b);
        }
        first = last;
    }
}

// The window settings and the selected cell.
void XlsWorkbook::writeSheetTail(QByteArray& out) const {
    QByteArray window;
    put16(window, 0x06B6); // grid, headers, zeros, outline symbols, selected, shown
    put16(window, 0);
    put16(window, 0);
    put16(window, 64); // grid colour: automatic
    put16(window, 0);
    put16(window, 0);
    put16(window, 0);
    put32(window, 0);
    record(out, RecordWindow2, window);

    QByteArray selection;
    put8(selection, 3); // the one pane
    put16(selection, quint16(m_selectedRow));
    put16(selection, quint16(m_selectedColumn));
    put16(selection, 0);
    put16(selection, 1);
    put16(selection, quint16(m_selectedRow));
    put16(selection, quint16(m_selectedRow));
    put8(selection, quint8(m_selectedColumn));
    put8(selection, quint8(m_selectedColumn));
    record(out, RecordSelection, selection);
    record(out, RecordEof, QByteArray());
}

QByteArray XlsWorkbook::workbookStream() const {
    const Catalogue c = catalogue();
    QByteArray out;
    const qsizetype sheetOffsetAt = writeGlobals(out, c);
    patch32(out, sheetOffsetAt, quint32(out.size()));
    writeSheetHead(out);
    writeCells(out, c);
    writeSheetTail(out);
    return out;
}

QByteArray XlsWorkbook::toBytes() const {
    return CompoundFile::withStream(QStringLiteral("Workbook"), workbookStream());
}

bool XlsWorkbook::save(const QString& path, QString* error) const {
    const QByteArray bytes = toBytes();
    if (bytes.isEmpty()) {
        if (error)
            *error = QStringLiteral("Слишком большая таблица");
        return false;
    }
    // Written in place, not through a temporary file and a rename: a read-only file or one a
    // spreadsheet application holds open must make the export fail, not be replaced.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    return true;
}
