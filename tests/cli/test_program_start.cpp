// How the program starts: the command line loads nothing of Qt's GUI, and without a command it
// hands over to the program with the windows.
#include "core/program_folder.h"
#include "support/program_run.h"

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The libraries the dynamic loader initialised for one run of the program.
QStringList librariesLoadedBy(ProgramRun& run, const QStringList& arguments, int* exitCode) {
    QProcessEnvironment env = run.env;
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(run.program(), arguments);
    const bool finished = process.waitForFinished(30000);
    *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    QStringList libraries;
    for (const QByteArray& line : process.readAllStandardError().split('\n')) {
        const int at = line.indexOf("calling init: ");
        if (at >= 0)
            libraries << QString::fromLocal8Bit(line.mid(at + 14)).trimmed();
    }
    return libraries;
}

TEST(ProgramStart, TheCommandLineLoadsNothingOfQtsGui) {
    ProgramRun run;
    if (run.program().isEmpty())
        GTEST_SKIP() << "torvane is not built beside the tests";
    run.withoutDisplay();
    const QString vic = ProgramFolder::sysFile(QStringLiteral("def_VIC.stp"));
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--version")},
          QStringList{QStringLiteral("--compare"), vic, vic},
          QStringList{QStringLiteral("backup"), QStringLiteral("--help")}}) {
        const std::string shown = arguments.join(QLatin1Char(' ')).toStdString();
        int exitCode = -1;
        const QStringList libraries = librariesLoadedBy(run, arguments, &exitCode);
        EXPECT_EQ(exitCode, 0) << shown;
        // The loader's report is there, or the check below would pass on nothing.
        EXPECT_FALSE(libraries.filter(QStringLiteral("libQt6Core")).isEmpty()) << shown;
        for (const char* gui : {"libQt6Gui", "libQt6Widgets", "libQt6Svg"})
            EXPECT_TRUE(libraries.filter(QLatin1String(gui)).isEmpty()) << shown << ": " << gui;
    }
}

// The command line alone, without the window program beside it or in libexec: a clear
// message, no hang.
TEST(ProgramStart, WithoutTheWindowProgramTheCommandLineSaysSo) {
    ProgramRun run;
    if (run.program().isEmpty())
        GTEST_SKIP() << "torvane is not built beside the tests";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString lone = folder.filePath(QStringLiteral("torvane"));
    ASSERT_TRUE(QFile::copy(run.program(), lone));
    QProcess process;
    process.setProcessEnvironment(run.env);
    process.start(lone, {});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 127);
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()).trimmed(),
              QStringLiteral("Не удалось запустить Torvane (torvane-gui): программа не найдена"));
    // A command still works there.
    process.start(lone, {QStringLiteral("--version")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_TRUE(process.readAllStandardOutput().startsWith("Torvane "));
}

} // namespace
