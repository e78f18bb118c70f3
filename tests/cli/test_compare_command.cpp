// Compare on the command line, for scripted checks: its output and exit codes, the files it
// refuses, fields that hold tabs and line breaks, and the program running it beside a window
// copy without a display.
#include "cli/compare_command.h"
#include "cli/schema_file_check.h"
#include "core/schema_document.h"
#include "params/compare_texts.h"
#include "support/command_result.h"
#include "support/program_run.h"
#include "support/schema_variant.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class CompareCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        ASSERT_TRUE(writeVariant("def_VIO.stp", a, {}));
        ASSERT_TRUE(writeVariant("def_VIO.stp", same, {}));
        ASSERT_TRUE(writeVariant("def_VIO.stp", different,
                                 {{"RS_Kp2", "7.5"}, {"Nrmax1", "100"}, {"AS_RegSpeed2", "1"}}));
        ASSERT_TRUE(writeVariant("def_VIC.stp", otherType, {}));
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(deliveredTemplate("def_VIO.stp").left(3000));
    }

    QTemporaryDir dir;
    const QString a = dir.filePath("a.xml");
    const QString same = dir.filePath("same.xml");
    const QString different = dir.filePath("different.xml");
    const QString otherType = dir.filePath("vic.xml");
    const QString damaged = dir.filePath("damaged.xml");
    const QString missing = dir.filePath("missing.xml");
};

TEST_F(CompareCommandTest, OutputAndExitCodes) {
    const QString loadFailed = CompareTexts::loadFailedText(damaged);
    struct Case {
        const char* what;
        QStringList arguments;
        int code;
        QString err; // the whole of stderr's first line
    };
    const Case cases[] = {
        {"equal", {"--compare", a, same}, CompareCommand::Equal, ""},
        {"different", {"--compare", a, different}, CompareCommand::Different, ""},
        {"other type",
         {"--compare", a, otherType},
         CompareCommand::BadInput,
         CompareTexts::otherTypeText(otherType, 2, 4)},
        {"damaged B", {"--compare", a, damaged}, CompareCommand::BadInput, loadFailed},
        {"damaged A", {"--compare", damaged, a}, CompareCommand::BadInput, loadFailed},
        {"missing",
         {"--compare", a, missing},
         CompareCommand::BadInput,
         CompareTexts::loadFailedText(missing)},
        {"one file", {"--compare", a}, CompareCommand::BadInput, CompareCommand::usageText()},
    };
    for (const Case& c : cases) {
        const CommandResult r = runCompare(c.arguments);
        EXPECT_EQ(r.code, c.code) << c.what;
        EXPECT_EQ(r.err.section('\n', 0, 0), c.err) << c.what;
        if (c.code != CompareCommand::Different) {
            EXPECT_TRUE(r.out.isEmpty()) << c.what << ": " << r.out.toStdString();
        }
    }

    // The differing parameters, one line each in tree order: name, caption, unit, A, B.
    const CommandResult r = runCompare({"--compare", a, different});
    const QStringList lines = r.out.split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << r.out.toStdString();
    const QStringList expected[] = {
        {"Nrmax1", "Максимальная скорость", "об/мин", "1500",
         QLocale().toString(100 * 60 / (2 * M_PI), 'f', 1)},
        {"RS_Kp2", "Кп РС", "", "5", "7.5"},
        {"AS_RegSpeed2", "Регулятор скорости набора 2", "", "Выкл", "Вкл"},
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lines[i].split('\t'), expected[i]) << lines[i].toStdString();
}

// Files that are no schema by their kind or size are refused before a byte is read: a FIFO
// would block the open, /dev/zero and a sparse giant would fill the memory.
TEST_F(CompareCommandTest, RefusesWhatIsNoRegularFileOrLargerThanASchema) {
    const QString fifo = dir.filePath("fifo.xml");
    ASSERT_EQ(QProcess::execute("mkfifo", {fifo}), 0);
    const QString sparse = dir.filePath("sparse.xml");
    const qint64 sparseSize = 3LL * 1024 * 1024 * 1024;
    ASSERT_EQ(QProcess::execute("truncate", {"-s", QString::number(sparseSize), sparse}), 0);
    const QString justOver = dir.filePath("over.xml");
    ASSERT_EQ(QProcess::execute("truncate",
                                {"-s", QString::number(SchemaFileCheck::MaxBytes + 1), justOver}),
              0);
    struct Case {
        const char* what;
        QString a, b;
        QString refused; // the file named
        QString cause;
    } cases[] = {
        {"FIFO as B", a, fifo, fifo, SchemaFileCheck::notRegularText(fifo)},
        {"FIFO as A", fifo, a, fifo, SchemaFileCheck::notRegularText(fifo)},
        {"/dev/zero", a, "/dev/zero", "/dev/zero", SchemaFileCheck::notRegularText("/dev/zero")},
        {"a folder", a, dir.path(), dir.path(), SchemaFileCheck::notRegularText(dir.path())},
        {"3 GiB sparse", a, sparse, sparse, SchemaFileCheck::tooLargeText(sparse, sparseSize)},
        {"one byte over", a, justOver, justOver,
         SchemaFileCheck::tooLargeText(justOver, SchemaFileCheck::MaxBytes + 1)},
    };
    for (const Case& c : cases) {
        const CommandResult r = runCompare({"--compare", c.a, c.b});
        EXPECT_EQ(r.code, CompareCommand::BadInput) << c.what;
        EXPECT_EQ(r.err.split('\n', Qt::SkipEmptyParts),
                  (QStringList{CompareTexts::loadFailedText(c.refused), c.cause}))
            << c.what;
        EXPECT_TRUE(r.out.isEmpty()) << c.what;
    }
    // The bound leaves every delivered template far inside it.
    for (const char* file : {"def_SIO.stp", "def_VIC.stp", "def_VIO.stp", "def_VSC.stp"})
        EXPECT_LT(deliveredTemplate(file).size() * 10, SchemaFileCheck::MaxBytes) << file;
}

// A caption holding a tab or a line break stays in its own column of one line; JSON escapes
// it as JSON does.
TEST_F(CompareCommandTest, FieldsWithTabsAndLineBreaksStayInTheirColumn) {
    const QString odd = dir.filePath("odd.xml");
    const QString oddOther = dir.filePath("odd-other.xml");
    const QString caption = "Кп\tРС\nстрока\r\\ \"2\"";
    for (const QString& path : {odd, oddOther}) {
        SchemaDocument doc;
        ASSERT_TRUE(doc.loadData(deliveredTemplate("def_VIO.stp")));
        doc.element("RS_Kp2").setAttribute("Name", caption);
        if (path == oddOther)
            doc.setValue("RS_Kp2", "7.5");
        ASSERT_TRUE(doc.write(path));
    }
    const CommandResult tsv = runCompare({"--compare", odd, oddOther});
    EXPECT_EQ(tsv.code, CompareCommand::Different) << tsv.err.toStdString();
    EXPECT_EQ(tsv.out, "RS_Kp2\tКп\\tРС\\nстрока\\r\\\\ \"2\"\t\t5\t7.5\n");

    const CommandResult json = runCompare({"--compare", "--json", odd, oddOther});
    EXPECT_EQ(json.code, CompareCommand::Different);
    EXPECT_EQ(json.out, "{\"name\":\"RS_Kp2\",\"caption\":\"Кп\\tРС\\nстрока\\r\\\\ "
                        "\\\"2\\\"\",\"unit\":\"\",\"a\":\"5\",\"b\":\"7.5\"}\n");
}

// The program itself runs the compare beside a running copy, without the lock or a display.
TEST_F(CompareCommandTest, TheProgramComparesBesideARunningCopyWithoutADisplay) {
    ProgramRun run;
    if (run.program().isEmpty())
        GTEST_SKIP() << "torvane is not built beside the tests";
    run.env.insert("LC_ALL", "C");
    ASSERT_TRUE(run.startWindowCopy());
    QProcessEnvironment env = run.env;

    struct Case {
        QString b;
        int code;
        int lines;
    };
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    for (const Case& c : {Case{same, 0, 0}, Case{different, 1, 3}, Case{otherType, 2, 0}}) {
        QProcess compare;
        compare.setProcessEnvironment(env);
        compare.start(run.program(), {"--compare", a, c.b});
        ASSERT_TRUE(compare.waitForFinished(30000));
        EXPECT_EQ(compare.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(compare.exitCode(), c.code) << c.b.toStdString();
        const QList<QByteArray> out = compare.readAllStandardOutput().split('\n');
        EXPECT_EQ(out.size() - 1, c.lines) << c.b.toStdString();
        EXPECT_EQ(compare.readAllStandardError().isEmpty(), c.code != 2);
    }
    // No platform plugin is ever loaded: one that does not exist changes nothing.
    env.insert("QT_QPA_PLATFORM", "no-such-platform");
    QProcess compare;
    compare.setProcessEnvironment(env);
    compare.start(run.program(), {"--compare", a, different});
    ASSERT_TRUE(compare.waitForFinished(30000));
    EXPECT_EQ(compare.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(compare.exitCode(), 1);
    EXPECT_TRUE(compare.readAllStandardError().isEmpty());
}

} // namespace
