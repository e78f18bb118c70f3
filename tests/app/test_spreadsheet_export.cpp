// "Экспорт в MS Excel": the summary workbook of the active schema, read back with an
// independent reader.
#include "core/number_text.h"
#include "gui/params/editor_views.h"
#include "gui/params/param_tree.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/spreadsheet_export.h"
#include "params/parameter_row.h"
#include "params/schema_editor.h"
#include "support/app_fixture.h"
#include "xls_reader.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>

namespace {

class SpreadsheetExportTest : public AppTest {
protected:
    SpreadsheetExportTest() {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // The callback reads applicationFound when it is called, so a test can still change the
        // answer after the fixture is built.
        SpreadsheetExport::setOpener([this](const QString& path) {
            opened << path;
            return applicationFound;
        });
    }
    ~SpreadsheetExportTest() override {
        // The callback captures this fixture, so it must not outlive it.
        SpreadsheetExport::setOpener({});
        // The default locale belongs to the whole process; tests that follow would otherwise
        // format numbers with a comma.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // A VIC schema of power size 3 outside the data folder, open in the main window.
    SchemaWindow* openSchema(MainWindow& main, const QString& fileName) {
        QDir().mkpath(elsewhere.path());
        SchemaWindow* form =
            main.openSchema(folder.writeSchema(QDir(elsewhere.path()).filePath(fileName), 2, 3));
        // A failed open is passed on as null, and the callers assert on it before using the
        // window.
        if (form)
            form->setSchemaValue(QStringLiteral("HardRelease"), QStringLiteral("VIC-310-261215"));
        return form;
    }

    static ParamTree* mainTree(SchemaWindow* form) {
        return EditorViews::of(form->editor())->tree(TreeKind::Main);
    }

    QTemporaryDir elsewhere;
    QStringList opened;
    bool applicationFound = true;
};

TEST_F(SpreadsheetExportTest, WritesHeadingBlockAndTheWholeTreeThenOpensTheFile) {
    auto main = makeMainWindow();
    SchemaWindow* form = openSchema(*main, QStringLiteral("Моя схема.xml"));
    ASSERT_NE(form, nullptr);
    // A value with a decimal part, stored as text in the running (comma) locale.
    form->setSchemaValue(QStringLiteral("Isnom1"), NumberText::fromNumber(12.5));
    // Brings the tree row in line with the schema value just set; the sheet is compared with the
    // tree's rows further down.
    ASSERT_TRUE(form->editor()->syncRowFromXml(TreeKind::Main, QStringLiteral("Isnom1")));
    ParamTree* tree = mainTree(form);
    tree->collapseAll(); // the export opens every group all the same
    // Starts on another page, so the later check shows that the export itself switched to the
    // parameter page.
    form->setCurrentPage(SchemaWindow::ModesPage);
    const QString schemaPath = form->path();

    main->exportToExcelAction->trigger();

    // Same base name as the schema with the extension .xls, but in the data folder and not beside
    // the schema.
    const QString out = folder.dataFile(QStringLiteral("Моя схема.xls"));
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('\n').toStdString();
    EXPECT_EQ(opened, QStringList{out});
    EXPECT_EQ(form->currentPage(), int(SchemaWindow::ParamsPage));
    // The edited-mark column is left out of the workbook, yet it must be visible in the tree after
    // the export.
    EXPECT_FALSE(tree->isColumnHidden(clnEdited));

    const ReadBook book = readXls(out);
    // Stops here if the file cannot be read, since the lines below take its first sheet.
    ASSERT_TRUE(book.ok) << book.error.toStdString();
    ASSERT_EQ(book.sheets.size(), 1);
    const ReadSheet& sheet = book.sheets.front();
    EXPECT_EQ(sheet.name, QStringLiteral("Моя схема"));

    // Heading block: B2..B7 (rows and columns from 0 below).
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("Сводная таблица параметров"));
    EXPECT_EQ(sheet.text(2, 1), QStringLiteral("Файл схемы: ") + schemaPath);
    EXPECT_EQ(sheet.text(3, 1),
              QStringLiteral("Исполнение 2 - Векторный асинхронный электропривод с датчиком "
                             "обратной связи по скорости"));
    EXPECT_EQ(sheet.text(4, 1), QStringLiteral("Типоразмер: ") + form->powerSizeText(3));
    // The check before uses powerSizeText() on both sides and would pass with an empty size; the
    // unit at the end shows that a size was really found.
    EXPECT_TRUE(sheet.text(4, 1).endsWith(QStringLiteral(" А"))) << sheet.text(4, 1).toStdString();
    EXPECT_EQ(sheet.text(5, 1), QStringLiteral("Версия ПО: VIC-310-261215"));
    const QString date = sheet.text(6, 1);
    // Only the beginning is compared, so text after the date does not matter. The date has the
    // short form of the Russian default locale.
    EXPECT_TRUE(date.startsWith(QStringLiteral("Дата экспорта: ") +
                                QLocale().toString(QDate::currentDate(), QLocale::ShortFormat)))
        << date.toStdString();
    // Column A stays empty beside the block, and so do the rows just above and below it (0 and 7)
    // in column B.
    for (int row = 0; row < 8; ++row) {
        EXPECT_TRUE(sheet.text(row, 0).isEmpty()) << row;
        if (row < 1 || row > 6) {
            EXPECT_TRUE(sheet.text(row, 1).isEmpty()) << row;
        }
    }
    ASSERT_NE(sheet.cell(1, 1), nullptr);
    EXPECT_EQ(sheet.cell(1, 1)->points, 12);
    EXPECT_TRUE(sheet.cell(1, 1)->bold);
    for (int row = 2; row <= 6; ++row) {
        ASSERT_NE(sheet.cell(row, 1), nullptr);
        EXPECT_FALSE(sheet.cell(row, 1)->bold) << row;
        EXPECT_EQ(sheet.cell(row, 1)->points, 10) << row;
    }
    ASSERT_NE(sheet.cell(6, 2), nullptr);
    EXPECT_EQ(sheet.cell(6, 2)->halign, 1);
    // The block has one outer frame from B2 to J7, that is rows 1 to 6 and columns 1 to 9. Cell
    // (1,1) has a top and a left line, (6,9) a bottom and a right one, and (3,5) none.
    for (int row = 1; row <= 6; ++row) {
        for (int col = 1; col <= 9; ++col) {
            const ReadCell none;
            const ReadCell* c = sheet.cell(row, col);
            // Only inner cells may be absent from the file; they are compared as an empty cell
            // without borders. A missing edge cell would leave a gap in the frame.
            ASSERT_TRUE(c || (row > 1 && row < 6 && col > 1 && col < 9)) << row << "," << col;
            c = c ? c : &none;
            EXPECT_EQ(c->top, row == 1 ? 1 : 0) << row << "," << col;
            EXPECT_EQ(c->bottom, row == 6 ? 1 : 0) << row << "," << col;
            EXPECT_EQ(c->left, col == 1 ? 1 : 0) << row << "," << col;
            EXPECT_EQ(c->right, col == 9 ? 1 : 0) << row << "," << col;
        }
    }
    EXPECT_EQ(sheet.selectedRow, 0);
    EXPECT_EQ(sheet.selectedColumn, 0);
    // On paper: landscape, every column on one page, the captions row on every page.
    EXPECT_TRUE(sheet.print.landscape);
    EXPECT_TRUE(sheet.print.fitToPage);
    EXPECT_EQ(sheet.print.fitWidth, 1);
    // A height of 0 puts no limit on the number of pages down, while the width is held to one
    // page.
    EXPECT_EQ(sheet.print.fitHeight, 0);
    // Row 8 counted from 0 is the captions row, repeated at the top of each printed page.
    EXPECT_EQ(sheet.print.titleFirstRow, 8);
    EXPECT_EQ(sheet.print.titleLastRow, 8);

    // The table from row 9: captions without the edited mark, then every row in tree order.
    const QStringList captions{
        QStringLiteral("Параметр"),     QStringLiteral("Значение"),
        QStringLiteral("Единицы"),      QStringLiteral("Диапазон значений"),
        QStringLiteral("По умолчанию"), QStringLiteral("Описание"),
    };
    for (int col = 0; col < captions.size(); ++col)
        EXPECT_EQ(sheet.text(8, col), captions[col]) << col;
    EXPECT_EQ(sheet.cell(8, captions.size()), nullptr);
    const QList<ParameterRow*> rows = tree->rowsInOrder();
    ASSERT_GT(rows.size(), 5);
    // Nine rows, 0 to 8, come before the data: the heading block with its blank rows, and the
    // captions.
    EXPECT_EQ(sheet.rows, 9 + rows.size());
    // Makes sure the comparison met at least one decimal comma; with whole numbers alone it would
    // prove nothing about the locale.
    bool commaValueSeen = false;
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(sheet.text(9 + i, 0), rows[i]->text(clnName)) << i;
        EXPECT_EQ(sheet.text(9 + i, 1), rows[i]->text(clnValue)) << i;
        EXPECT_EQ(sheet.text(9 + i, 5), rows[i]->text(clnDescription)) << i;
        EXPECT_EQ(sheet.cell(9 + i, 6), nullptr) << i;
        commaValueSeen |= sheet.text(9 + i, 1).contains(QLatin1Char(','));
    }
    EXPECT_TRUE(commaValueSeen);
    const ParameterRow* isnom = form->editor()->findRow(TreeKind::Main, QStringLiteral("Isnom1"));
    ASSERT_NE(isnom, nullptr);
    // The cast only satisfies indexOf, which compares pointers and changes nothing. A row not
    // found gives -1 and so row 8, the captions, where the name check below fails.
    const int isnomRow = 9 + int(rows.indexOf(const_cast<ParameterRow*>(isnom)));
    EXPECT_EQ(sheet.text(isnomRow, 0), QStringLiteral("Номинальный ток"));
    // The number 12.5 set at the start, in the spelling of the comma locale.
    EXPECT_EQ(sheet.text(isnomRow, 1), QStringLiteral("12,5"));
    // Nested rows show their level as an indent.
    ASSERT_NE(sheet.cell(isnomRow, 0), nullptr);
    EXPECT_GT(sheet.cell(isnomRow, 0)->indent, 0);
}

TEST_F(SpreadsheetExportTest, SecondExportOverwritesTheFile) {
    auto main = makeMainWindow();
    SchemaWindow* form = openSchema(*main, QStringLiteral("a.xml"));
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(SpreadsheetExport::run(*form));
    // Changed between the two runs, so the release text in the file tells which export wrote it.
    form->setSchemaValue(QStringLiteral("HardRelease"), QStringLiteral("VIC-311-270101"));
    ASSERT_TRUE(SpreadsheetExport::run(*form));

    const QString out = folder.dataFile(QStringLiteral("a.xls"));
    EXPECT_EQ(opened, (QStringList{out, out}));
    const ReadBook book = readXls(out);
    ASSERT_TRUE(book.ok) << book.error.toStdString();
    EXPECT_EQ(book.sheets.front().text(5, 1), QStringLiteral("Версия ПО: VIC-311-270101"));
    EXPECT_TRUE(recorder.texts().isEmpty());
}

// The file cannot be written: the error names the file, nothing is opened, and the edited-mark
// column is back.
TEST_F(SpreadsheetExportTest, WriteFailuresAreReportedAndLeaveTheMarkColumnVisible) {
    // Each case sets up one reason why the workbook cannot be written; the same checks then run
    // for all of them.
    struct Case {
        const char* what;
        // Makes the target unwritable; false when this machine cannot (rights that ignore
        // file permissions).
        std::function<bool(const QString& target)> block;
    };
    const Case cases[] = {
        {"data folder missing",
         [](const QString& target) { return QDir(QFileInfo(target).path()).removeRecursively(); }},
        {"a folder in the file's place, as a file held open elsewhere",
         [](const QString& target) { return QDir().mkpath(target); }},
        {"read-only file",
         [](const QString& target) {
             QFile f(target);
             f.open(QIODevice::WriteOnly);
             f.write("old");
             f.close();
             QFile::setPermissions(target, QFileDevice::ReadOwner);
             // Tries the write itself, since some accounts may write despite the rights; the case
             // is then skipped. Append mode keeps the trial from emptying the file.
             return !QFile(target).open(QIODevice::WriteOnly | QIODevice::Append);
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        // A name of its own for each case (s0, s1, s2), so what one case leaves at its target
        // cannot disturb the next.
        const QString fileName = QStringLiteral("s%1.xml").arg(index++);
        auto main = makeMainWindow();
        SchemaWindow* form = openSchema(*main, fileName);
        ASSERT_NE(form, nullptr) << c.what;
        const QString target = SpreadsheetExport::outputPath(form->path());
        // Blocked only after the schema is open, so the obstacle meets the export and not the
        // opening.
        if (!c.block(target)) {
            std::printf("skipped: %s (file permissions are not enforced here)\n", c.what);
            continue;
        }
        // Drops what was recorded so far, so the single message expected below can only come from
        // the export.
        recorder.clear();
        opened.clear();

        main->exportToExcelAction->trigger();

        ASSERT_EQ(recorder.entries.size(), 1) << c.what;
        EXPECT_EQ(recorder.entries.front().kind, MessageSink::Kind::Error) << c.what;
        // Only the first line is fixed; the text after the line feed is not compared.
        EXPECT_TRUE(recorder.entries.front().text.startsWith(
            QStringLiteral("Не удалось записать файл \"%1\".\n").arg(target)))
            << c.what << ": " << recorder.entries.front().text.toStdString();
        EXPECT_TRUE(opened.isEmpty()) << c.what;
        EXPECT_FALSE(mainTree(form)->isColumnHidden(clnEdited)) << c.what;
        // Brings back the data folder that the first case removed; if it exists, this does
        // nothing.
        QDir().mkpath(folder.dataFile(QString()));
    }
}

TEST_F(SpreadsheetExportTest, NoApplicationIsToldAfterTheFileIsWritten) {
    applicationFound = false;
    auto main = makeMainWindow();
    SchemaWindow* form = openSchema(*main, QStringLiteral("b.xml"));
    ASSERT_NE(form, nullptr);
    // False although the file was written: the result also covers opening it.
    EXPECT_FALSE(SpreadsheetExport::run(*form));

    const QString out = folder.dataFile(QStringLiteral("b.xls"));
    EXPECT_EQ(opened, QStringList{out});
    EXPECT_EQ(recorder.texts(),
              QStringList{QStringLiteral("Файл \"%1\" записан, но открыть его нечем: не найдено "
                                         "приложение для электронных таблиц.")
                              .arg(out)});
    // The workbook must be complete and readable even though nothing could open it.
    EXPECT_TRUE(readXls(out).ok);
    EXPECT_FALSE(mainTree(form)->isColumnHidden(clnEdited));
}

// The desktop's own opener: one that is missing, or that finds no application for the file
// (it says so only in its exit code), is told as such, with the file that was written.
TEST_F(SpreadsheetExportTest, DesktopOpenerWithoutApplicationIsTold) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the desktop's file associations answer for themselves";
#else
    SpreadsheetExport::setOpener({});
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QByteArray path = qgetenv("PATH");
    struct Case {
        const char* what;
        const char* script; // nullptr: no opener at all
        bool told;
    } cases[] = {
        {"no opener", nullptr, true},
        {"no method for the file", "#!/bin/sh\necho 'xdg-open: no method available' >&2\nexit 3\n",
         true},
        {"an application took it", "#!/bin/sh\nexit 0\n", false},
    };
    auto main = makeMainWindow();
    SchemaWindow* form = openSchema(*main, QStringLiteral("c.xml"));
    ASSERT_NE(form, nullptr);
    const QString out = folder.dataFile(QStringLiteral("c.xls"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile opener(QDir(bin.path()).filePath(QStringLiteral("xdg-open")));
        opener.remove();
        if (c.script) {
            ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
            opener.write(c.script);
            opener.close();
            opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", bin.path().toLocal8Bit());
        recorder.clear();
        const bool ran = SpreadsheetExport::run(*form);
        qputenv("PATH", path);
        // Only a missing opener is known at once; one that runs answers when it ends.
        EXPECT_EQ(ran, c.script != nullptr);
        EXPECT_TRUE(QFile::exists(out));
        if (c.script) { // the opener runs beside the window until it ends
            QElapsedTimer waited;
            waited.start();
            while (!qApp->findChildren<QProcess*>().isEmpty() && waited.elapsed() < 5000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
            EXPECT_TRUE(qApp->findChildren<QProcess*>().isEmpty());
        }
        if (c.told) {
            ASSERT_EQ(recorder.entries.size(), 1);
            EXPECT_EQ(recorder.entries[0].kind, MessageSink::Kind::Error);
            EXPECT_TRUE(recorder.entries[0].text.contains(QDir::toNativeSeparators(out)))
                << recorder.entries[0].text.toStdString();
        } else {
            EXPECT_TRUE(recorder.entries.isEmpty());
        }
    }
#endif
}

} // namespace
