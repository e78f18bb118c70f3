// One running copy per user.
#include "gui/windows/single_instance.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(SingleInstance, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    QTemporaryDir dir;
    auto first = std::make_unique<SingleInstance>(QStringLiteral("Torvane2"), dir.path());
    ASSERT_TRUE(first->acquire());
    EXPECT_TRUE(first->lockPath().endsWith(QStringLiteral("Torvane2.lock")));
    SingleInstance second(QStringLiteral("Torvane2"), dir.path());
    EXPECT_FALSE(second.acquire());
    first.reset();
    EXPECT_TRUE(second.acquire());
}

// The program itself, started with no command (the command line hands over to the window
// program): while the lock is held it ends at once; otherwise it runs.
TEST(SingleInstance, ASecondStartOfTheProgramEndsBeforeShowingAWindow) {
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/torvane");
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "torvane is not built beside the tests";
    QTemporaryDir runtime;
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess running;
    running.setProcessEnvironment(env);
    running.start(program, {});
    ASSERT_TRUE(running.waitForStarted(10000));
    // The first copy keeps running (and holds the lock).
    EXPECT_FALSE(running.waitForFinished(1500));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(program, {});
    ASSERT_TRUE(second.waitForStarted(10000));
    EXPECT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains("already running"));

    running.kill();
    running.waitForFinished(10000);
}

} // namespace
