// The workbook writer, checked by reading its files back with an independent reader.
#include "xls/xls_writer.h"
#include "xls_reader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class XlsWriterTest : public ::testing::Test {
protected:
    // Writes the workbook and reads it back; the test fails when the reader refuses the file.
    ReadSheet roundTrip(const XlsWorkbook& book) {
        const QString path = dir.filePath(QStringLiteral("book.xls"));
        QString error;
        EXPECT_TRUE(book.save(path, &error)) << error.toStdString();
        const ReadBook read = readXls(path);
        EXPECT_TRUE(read.ok) << read.error.toStdString();
        EXPECT_EQ(read.sheets.size(), 1);
        return read.ok ? read.sheets.front() : ReadSheet();
    }

    QTemporaryDir dir;
};

TEST_F(XlsWriterTest, TextsFormatsBordersWidthsAndSelectionReadBack) {
    XlsWorkbook book;
    book.setSheetName(QStringLiteral("Моя схема"));
    book.setText(1, 1, QStringLiteral("Сводная таблица параметров"));
    XlsWorkbook::CellFormat* title = book.format(1, 1);
    title->bold = true;
    title->fontPoints = 12;
    book.setText(6, 1, QStringLiteral("Дата экспорта: "));
    book.format(6, 2)->alignLeft = true;
    book.setText(10, 0, QStringLiteral("Частота ШИМ"));
    book.format(10, 0)->alignLeft = true;
    book.format(10, 0)->indent = 2;
    book.setText(10, 1, QStringLiteral("2,5"));
    book.setText(11, 1, QStringLiteral("2,5")); // the same string twice is shared
    book.addOutline(1, 1, 6, 9);
    book.setColumnWidth(0, 40);
    book.setColumnWidth(3, 12.5);
    book.setSelectedCell(0, 0);

    const ReadSheet sheet = roundTrip(book);
    EXPECT_EQ(sheet.name, QStringLiteral("Моя схема"));
    EXPECT_EQ(sheet.rows, 12);
    EXPECT_EQ(sheet.columns, 10);
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("Сводная таблица параметров"));
    EXPECT_EQ(sheet.text(10, 0), QStringLiteral("Частота ШИМ"));
    EXPECT_EQ(sheet.text(10, 1), QStringLiteral("2,5"));
    EXPECT_EQ(sheet.text(11, 1), QStringLiteral("2,5"));
    EXPECT_EQ(sheet.text(6, 1), QStringLiteral("Дата экспорта: "));

    ASSERT_NE(sheet.cell(1, 1), nullptr);
    EXPECT_EQ(sheet.cell(1, 1)->points, 12);
    EXPECT_TRUE(sheet.cell(1, 1)->bold);
    ASSERT_NE(sheet.cell(6, 1), nullptr);
    EXPECT_EQ(sheet.cell(6, 1)->points, 10);
    EXPECT_FALSE(sheet.cell(6, 1)->bold);
    EXPECT_EQ(sheet.cell(6, 1)->halign, 0);
    ASSERT_NE(sheet.cell(6, 2), nullptr);
    EXPECT_EQ(sheet.cell(6, 2)->halign, 1);
    EXPECT_TRUE(sheet.cell(6, 2)->blank);
    ASSERT_NE(sheet.cell(10, 0), nullptr);
    EXPECT_EQ(sheet.cell(10, 0)->halign, 1);
    EXPECT_EQ(sheet.cell(10, 0)->indent, 2);

    // The outline: every edge cell has its outer line and no other.
    for (int row = 1; row <= 6; ++row) {
        for (int col = 1; col <= 9; ++col) {
            const ReadCell none;
            const ReadCell* c = sheet.cell(row, col);
            const bool edge = row == 1 || row == 6 || col == 1 || col == 9;
            // Edge cells must exist to carry their line; inner ones may have no record at all.
            ASSERT_TRUE(c || !edge) << row << "," << col;
            c = c ? c : &none;
            EXPECT_EQ(c->top, row == 1 ? 1 : 0) << row << "," << col;
            EXPECT_EQ(c->bottom, row == 6 ? 1 : 0) << row << "," << col;
            EXPECT_EQ(c->left, col == 1 ? 1 : 0) << row << "," << col;
            EXPECT_EQ(c->right, col == 9 ? 1 : 0) << row << "," << col;
        }
    }
    ASSERT_NE(sheet.cell(10, 1), nullptr);
    EXPECT_EQ(sheet.cell(10, 1)->top + sheet.cell(10, 1)->left, 0);

    EXPECT_EQ(sheet.widths.at(0), 40 * 256);
    EXPECT_EQ(sheet.widths.at(3), int(12.5 * 256));
    EXPECT_EQ(sheet.selectedRow, 0);
    EXPECT_EQ(sheet.selectedColumn, 0);
}

TEST_F(XlsWriterTest, SelectionAndEmptySheet) {
    XlsWorkbook book;
    book.setSelectedCell(4, 2);
    const ReadSheet sheet = roundTrip(book);
    EXPECT_EQ(sheet.name, QStringLiteral("Лист1"));
    EXPECT_EQ(sheet.rows, 0);
    EXPECT_EQ(sheet.selectedRow, 4);
    EXPECT_EQ(sheet.selectedColumn, 2);
}

// Printing: a wide table goes landscape, one page wide, with its header row on every page; a
// workbook that asks for nothing prints portrait at 100 % without repeated rows.
TEST_F(XlsWriterTest, PrintSettingsReadBack) {
    struct Case {
        const char* what;
        bool landscape;
        bool fit;
        int firstTitle, lastTitle; // asked for
        int readFirst, readLast;   // read back; -1: no Print_Titles name
    };
    const Case cases[] = {
        {"nothing asked", false, false, -1, -1, -1, -1},
        {"landscape, fitted, one header row", true, true, 8, 8, 8, 8},
        {"two header rows", false, true, 2, 3, 2, 3},
        {"reversed rows repeat nothing", true, false, 5, 4, -1, -1},
        {"rows past the sheet repeat nothing", true, false, 3, XlsWorkbook::maxRows, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XlsWorkbook book;
        for (int r = 0; r < 200; ++r) {
            for (int col = 0; col < 7; ++col)
                book.setText(r, col, QStringLiteral("ячейка %1:%2").arg(r).arg(col));
        }
        book.setLandscape(c.landscape);
        book.setFitToPageWidth(c.fit);
        book.setRepeatedRows(c.firstTitle, c.lastTitle);
        const ReadSheet sheet = roundTrip(book);
        EXPECT_EQ(sheet.rows, 200); // the extra records leave the cells alone
        EXPECT_EQ(sheet.text(199, 6), QStringLiteral("ячейка 199:6"));
        EXPECT_EQ(sheet.print.landscape, c.landscape);
        EXPECT_EQ(sheet.print.fitToPage, c.fit);
        EXPECT_EQ(sheet.print.paper, 9); // A4
        EXPECT_EQ(sheet.print.scale, 100);
        EXPECT_EQ(sheet.print.fitWidth, c.fit ? 1 : 0);
        EXPECT_EQ(sheet.print.fitHeight, 0); // as many pages tall as needed
        EXPECT_DOUBLE_EQ(sheet.print.headerMargin, 0.5);
        EXPECT_DOUBLE_EQ(sheet.print.footerMargin, 0.5);
        EXPECT_EQ(sheet.print.titleFirstRow, c.readFirst);
        EXPECT_EQ(sheet.print.titleLastRow, c.readLast);
        if (c.readFirst >= 0) {
            // Whole rows: every column of the sheet.
            EXPECT_EQ(sheet.print.titleFirstColumn, 0);
            EXPECT_EQ(sheet.print.titleLastColumn, XlsWorkbook::maxColumns - 1);
        }
    }
}

// Thousands of rows and strings longer than a record: the string table goes on in
// continuation records, a string split across them included, and the stream spans many sectors.
TEST_F(XlsWriterTest, LargeTablesAndLongStringsSurviveTheRecordLimit) {
    XlsWorkbook book;
    const int rows = 1200;
    for (int r = 0; r < rows; ++r) {
        book.setText(r, 0, QStringLiteral("Параметр номер %1").arg(r));
        book.setText(r, 1, QString::number(r * 0.25, 'f', 2));
    }
    QString longText;
    for (int i = 0; i < 9000; ++i)
        longText.append(QChar(u'А' + i % 32));
    book.setText(rows, 0, longText);
    book.setText(rows + 1, 0, longText + QStringLiteral("!"));
    QString tooLong(XlsWorkbook::maxTextLength + 10, QLatin1Char('x'));
    book.setText(rows + 2, 0, tooLong);

    const ReadSheet sheet = roundTrip(book);
    ASSERT_EQ(sheet.rows, rows + 3);
    for (int r = 0; r < rows; ++r) {
        ASSERT_EQ(sheet.text(r, 0), QStringLiteral("Параметр номер %1").arg(r)) << r;
        ASSERT_EQ(sheet.text(r, 1), QString::number(r * 0.25, 'f', 2)) << r;
    }
    EXPECT_EQ(sheet.text(rows, 0), longText);
    EXPECT_EQ(sheet.text(rows + 1, 0), longText + QStringLiteral("!"));
    EXPECT_EQ(sheet.text(rows + 2, 0).size(), XlsWorkbook::maxTextLength);
}

TEST(XlsSheetName, RefusedNamesAreCleanedOrShortened) {
    struct Case {
        QString wanted;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("Моя схема"), QStringLiteral("Моя схема")},
        {QStringLiteral("a[1]:b*c?d/e\\f"), QStringLiteral("a_1__b_c_d_e_f")},
        {QStringLiteral("Схема привода насосной станции номер 2"),
         QStringLiteral("Схема привода насосной станции ")},
        {QStringLiteral("'quoted'"), QStringLiteral("quoted")},
        {QStringLiteral(""), QStringLiteral("Лист1")},
        {QStringLiteral("''"), QStringLiteral("Лист1")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XlsWorkbook::validSheetName(c.wanted), c.expected) << c.wanted.toStdString();
}

TEST_F(XlsWriterTest, CleanedLongNameIsAcceptedByTheReader) {
    XlsWorkbook book;
    book.setSheetName(QStringLiteral("x?y") + QString(40, QLatin1Char('z')));
    book.setText(0, 0, QStringLiteral("a"));
    const ReadSheet sheet = roundTrip(book);
    EXPECT_EQ(sheet.name, QStringLiteral("x_y") + QString(28, QLatin1Char('z')));
}

TEST(XlsSave, OverwritesAndReportsFilesItCannotWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xls"));
    XlsWorkbook first;
    first.setText(0, 0, QStringLiteral("первый"));
    ASSERT_TRUE(first.save(path));
    XlsWorkbook second;
    second.setText(0, 0, QStringLiteral("второй"));
    ASSERT_TRUE(second.save(path));
    const ReadBook read = readXls(path);
    ASSERT_TRUE(read.ok) << read.error.toStdString();
    EXPECT_EQ(read.sheets.front().text(0, 0), QStringLiteral("второй"));

    // A folder that does not exist, and a folder standing where the file should be.
    QString error;
    EXPECT_FALSE(first.save(dir.filePath(QStringLiteral("missing/out.xls")), &error));
    EXPECT_FALSE(error.isEmpty());
    const QString occupied = dir.filePath(QStringLiteral("occupied.xls"));
    ASSERT_TRUE(QDir().mkpath(occupied));
    error.clear();
    EXPECT_FALSE(first.save(occupied, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(XlsSave, ReadOnlyFileIsLeftAsItWas) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xls"));
    XlsWorkbook first;
    first.setText(0, 0, QStringLiteral("первый"));
    ASSERT_TRUE(first.save(path));
    QString error;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    if (QFile(path).open(QIODevice::WriteOnly | QIODevice::Append))
        GTEST_SKIP() << "running with rights that ignore file permissions";
    EXPECT_FALSE(first.save(path, &error));
    EXPECT_FALSE(error.isEmpty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

// Beyond what the container's header addresses, the file is refused rather than written broken.
TEST(XlsSave, WorkbookTooLargeForTheContainerIsRefused) {
    XlsWorkbook book;
    const QString padding(60, QLatin1Char('x'));
    for (int r = 0; r < XlsWorkbook::maxRows; ++r)
        book.setText(r, 0, padding + QString::number(r));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.xls"));
    QString error;
    EXPECT_FALSE(book.save(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(book.setText(XlsWorkbook::maxRows, 0, padding));
}

} // namespace
