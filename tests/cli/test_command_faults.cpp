// The program's drive commands as a script's process meets them: a signal in the middle of a
// restore, a signal at the password prompt, a stdout that cannot be written, a file system
// that refuses the backup's bytes.
#include "cli/drive_command.h"
#include "message_recorder.h"
#include "support/drive_sim_process.h"
#include "support/program_run.h"
#include "support/test_program_folder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

#ifdef Q_OS_UNIX
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX
namespace {

// Processes events until the condition holds or the time is up.
bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class CommandFaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (run.program().isEmpty())
            GTEST_SKIP() << "torvane is not built beside the tests";
        folder.useDeliveredSysFiles();
        run.env.remove("TORVANE_PASSWORD");
    }

    bool startDrive(const QStringList& extra = {}) {
        DriveSimProcess::Config config;
        config.extra = extra;
        drive = std::make_unique<DriveSimProcess>(config);
        QString error;
        return drive->start(&error);
    }
    QStringList command(const QString& name, const QString& file) const {
        return {name,        "--port",    drive ? drive->portPath() : "/dev/null",
                "--framing", "rtu",       "--stop-bits",
                "1",         "--timeout", "300",
                file};
    }
    // A backup of the simulated drive by the program itself.
    bool backup(const QString& file) {
        QProcess p;
        p.setProcessEnvironment(run.env);
        p.start(run.program(), command("backup", file));
        return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }
    // Starts the program; its stderr collects into err.
    void start(QProcess& p, const QStringList& arguments) {
        p.setProcessEnvironment(run.env);
        QObject::connect(&p, &QProcess::readyReadStandardError, &p,
                         [&] { err += QString::fromUtf8(p.readAllStandardError()); });
        p.start(run.program(), arguments);
        ASSERT_TRUE(p.waitForStarted(10000));
    }

    TestProgramFolder folder;
    MessageRecorder recorder;
    ProgramRun run;
    std::unique_ptr<DriveSimProcess> drive;
    QTemporaryDir dir;
    QString err;
};

// Ctrl+C or SIGTERM in the middle of a restore: the request on the line is answered, then the
// restore stops, says which sections went in and which not, and exits 2 (not by the signal).
TEST_F(CommandFaultsTest, ASignalInTheMiddleOfARestoreEndsItAfterTheRequestOnTheLine) {
    ASSERT_TRUE(startDrive());
    const QString file = dir.filePath("backup.xml");
    ASSERT_TRUE(backup(file));
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        err.clear();
        drive->ok("fault delay 40"); // slow enough to be caught half-way
        drive->set("RS_Kp1", drive->get("RS_Kp1") + 5);
        const int kp = drive->get("RS_Kp1");
        QProcess p;
        run.env.insert("TORVANE_PASSWORD", "456");
        start(p, command("restore", file));
        ASSERT_TRUE(
            waitFor([&] { return err.contains("Запись раздела: Аналоговые выходы"); }, 30000))
            << err.toStdString();
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(30000));
        drive->ok("fault clear");
        err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), DriveCommand::Failure);
        const QStringList lines = err.split('\n');
        EXPECT_TRUE(
            lines.contains(QStringLiteral("torvane: Команда прервана (сигнал %1).").arg(signal)))
            << err.toStdString();
        const QString written = err.section("torvane: Записаны разделы: ", 1).section('\n', 0, 0);
        EXPECT_TRUE(written.startsWith("Инициализация, Автонастройка, Логические входы"))
            << err.toStdString();
        const QString notWritten =
            err.section("torvane: Не записаны разделы: ", 1).section('\n', 0, 0);
        EXPECT_TRUE(notWritten.endsWith("Набор параметров 3, Набор параметров 4."))
            << err.toStdString();
        EXPECT_EQ(drive->get("RS_Kp1"), kp) << "the parameter sets were not reached";
    }
}

// The same signal in the middle of a backup: no file is written, exit 2.
TEST_F(CommandFaultsTest, ASignalInTheMiddleOfABackupWritesNoFile) {
    ASSERT_TRUE(startDrive({"--delay", "40"}));
    const QString file = dir.filePath("backup.xml");
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        err.clear();
        QProcess p;
        start(p, command("backup", file));
        ASSERT_TRUE(
            waitFor([&] { return err.contains("Чтение раздела: Аналоговые входы"); }, 30000))
            << err.toStdString();
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(30000));
        err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), DriveCommand::Failure);
        EXPECT_TRUE(
            err.contains(QStringLiteral("torvane: Команда прервана (сигнал %1).").arg(signal)))
            << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

// A pseudo-terminal as the program's stdin, with its echo on.
class Terminal {
public:
    Terminal() {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
            return;
        m_slave = ::open(::ptsname(m_master), O_RDWR | O_NOCTTY);
        termios mode{};
        if (m_slave >= 0 && ::tcgetattr(m_slave, &mode) == 0) {
            mode.c_lflag |= ECHO;
            ::tcsetattr(m_slave, TCSANOW, &mode);
        }
    }
    ~Terminal() {
        for (int fd : {m_slave, m_master}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    bool isOpen() const { return m_slave >= 0; }
    bool echoes() const {
        termios mode{};
        return ::tcgetattr(m_slave, &mode) == 0 && (mode.c_lflag & ECHO) != 0;
    }
    // The child's stdin and controlling terminal.
    void becomeStdinOf(QProcess& p) const {
        const int slave = m_slave;
        p.setChildProcessModifier([slave] {
            ::setsid();
            ::ioctl(slave, TIOCSCTTY, 0);
            ::dup2(slave, STDIN_FILENO);
        });
    }

private:
    int m_master = -1;
    int m_slave = -1;
};

// Ctrl+C or SIGTERM while the password is typed: the terminal gets its echo back.
TEST_F(CommandFaultsTest, ASignalAtThePasswordPromptGivesTheTerminalItsEchoBack) {
    const QString file = dir.filePath("schema.xml");
    folder.writeSchema(file, 2, 4);
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        Terminal terminal;
        ASSERT_TRUE(terminal.isOpen());
        ASSERT_TRUE(terminal.echoes());
        QProcess p;
        terminal.becomeStdinOf(p);
        err.clear();
        start(p, command("restore", file));
        // The prompt is shown and the echo is off: the password is being typed.
        ASSERT_TRUE(waitFor([&] { return err.contains("Пароль:") && !terminal.echoes(); }, 20000))
            << err.toStdString();
        ::kill(pid_t(p.processId()), signal);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_TRUE(terminal.echoes());
    }
}

// Rows a script never gets are a failure: stdout on a full device or into a pipe nobody reads
// any more ends with exit 2 and the reason on stderr.
TEST_F(CommandFaultsTest, AStdoutThatCannotBeWrittenIsAFailure) {
    ASSERT_TRUE(startDrive());
    const QString file = dir.filePath("backup.xml");
    ASSERT_TRUE(backup(file));
    drive->set("RS_Kp1", drive->get("RS_Kp1") + 5); // compare has a row to print
    enum class Sink { Full, ClosedPipe };
    const struct {
        const char* what;
        QStringList arguments;
        Sink sink;
    } cases[] = {
        {"help to a full device", {"help"}, Sink::Full},
        {"help into a closed pipe", {"help"}, Sink::ClosedPipe},
        {"compare's differences to a full device", command("compare", file), Sink::Full},
        {"compare's differences into a closed pipe", command("compare", file), Sink::ClosedPipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        err.clear();
        QProcess p;
        int pipeFds[2] = {-1, -1};
        if (c.sink == Sink::Full) {
            p.setStandardOutputFile("/dev/full");
        } else {
            ASSERT_EQ(::pipe(pipeFds), 0);
            ::close(pipeFds[0]); // nobody will read
            const int writeEnd = pipeFds[1];
            p.setChildProcessModifier([writeEnd] { ::dup2(writeEnd, STDOUT_FILENO); });
        }
        start(p, c.arguments);
        ASSERT_TRUE(p.waitForFinished(60000));
        if (pipeFds[1] >= 0)
            ::close(pipeFds[1]);
        err += QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), DriveCommand::Failure);
        EXPECT_TRUE(err.contains("torvane: вывод в stdout не записан")) << err.toStdString();
    }
}

// A file system that takes only part of the backup (here a file size limit, as a full disk):
// the cause in words, exit 2, and the old file untouched.
TEST_F(CommandFaultsTest, ABackupTheFileSystemRefusesSaysWhyAndKeepsTheOldFile) {
    ASSERT_TRUE(startDrive());
    const QString file = dir.filePath("backup.xml");
    {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    QProcess p;
    p.setChildProcessModifier([] {
        constexpr rlim_t size = rlim_t(64) * 1024;
        const rlimit limit{size, size};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    start(p, command("backup", file));
    ASSERT_TRUE(p.waitForFinished(60000));
    err += QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), DriveCommand::Failure);
    EXPECT_TRUE(err.contains(QStringLiteral("torvane: Схема не записана в \"%1\": файл больше, "
                                            "чем разрешено")
                                 .arg(file)))
        << err.toStdString();
    EXPECT_FALSE(err.contains("Unknown error"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old");
}

} // namespace
#endif
