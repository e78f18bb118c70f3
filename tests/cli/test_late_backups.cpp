// Backups through a line whose answers come late or twice: every value is the drive's own,
// compared with what a clean line gives.
#include "cli/compare_command.h"
#include "cli/drive_command.h"
#include "message_recorder.h"
#include "modbus/serial_line.h"
#include "support/drive_sim_process.h"
#include "support/test_program_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

struct Line {
    QString mode; // rtu, ascii
    int tcpFraming = -1;
};

int compareFiles(const QString& a, const QString& b, std::string* differences) {
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    const int code = CompareCommand::run({"--compare", a, b}, o, e);
    o.flush();
    *differences = out.toStdString();
    return code;
}

int runCommand(const QStringList& arguments, QString* err) {
    QString out;
    QTextStream o(&out);
    QTextStream e(err);
    const int code = DriveCommand::run(arguments, o, e, false);
    e.flush();
    return code;
}

class LateAnswerBackups : public ::testing::Test {
protected:
    void SetUp() override { folder.useDeliveredSysFiles(); }

    // A backup from a simulated drive started with the given faults, into file.
    int backup(const Line& line, const QStringList& faults, const QString& file, QString* err) {
        DriveSimProcess::Config config;
        config.mode = line.mode;
        config.tcpFraming = line.tcpFraming;
        config.extra = faults;
        DriveSimProcess drive(config);
        QString error;
        if (!drive.start(&error)) {
            ADD_FAILURE() << error.toStdString();
            return -1;
        }
        for (const char* r : {"8482", "8483", "8484", "8485", "8486", "8487"}) // clock held
            drive.ok(QStringLiteral("hold %1 1").arg(r));
        QStringList args{"backup"};
        if (line.tcpFraming >= 0)
            args << "--tcp-rtu" << QStringLiteral("127.0.0.1:%1").arg(drive.tcpPort());
        else
            args << "--port" << drive.portPath() << "--framing" << line.mode << "--stop-bits"
                 << "1";
        args << "--timeout"
             << "300" << file;
        return runCommand(args, err);
    }

    TestProgramFolder folder;
    MessageRecorder recorder;
    QTemporaryDir dir;
};

} // namespace

TEST_F(LateAnswerBackups, NoBackupEndsWithAValueTheDriveDoesNotHold) {
    struct Case {
        const char* what;
        Line line;
        QStringList faults;
    } const cases[] = {
        {"RTU, every 4th answer 450 ms late", {"rtu"}, {"--late-every", "4", "--late-ms", "450"}},
        {"RTU, every answer twice, 5 ms apart", {"rtu"}, {"--duplicate", "5"}},
        {"ASCII, every 10th answer 450 ms late",
         {"ascii"},
         {"--late-every", "10", "--late-ms", "450"}},
        {"RTU over TCP, every 4th answer 450 ms late",
         {"rtu", SerialLine::Rtu},
         {"--late-every", "4", "--late-ms", "450"}},
    };
    for (const Case& c : cases) {
        QString err;
        const QString clean = dir.filePath(QStringLiteral("clean-%1.xml").arg(c.line.mode));
        if (!QFileInfo(clean).isFile()) {
            ASSERT_EQ(backup(c.line, {}, clean, &err), DriveCommand::Done) << err.toStdString();
        }
        const QString late = dir.filePath("late.xml");
        QFile::remove(late);
        err.clear();
        // With ten tries a request gets past every one of these faults.
        ASSERT_EQ(backup(c.line, c.faults, late, &err), DriveCommand::Done)
            << c.what << ": " << err.toStdString();
        std::string differences;
        EXPECT_EQ(compareFiles(clean, late, &differences), CompareCommand::Equal) << c.what << "\n"
                                                                                  << differences;
    }
}
