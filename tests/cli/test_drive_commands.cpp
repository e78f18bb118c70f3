// The drive commands for scripts against the simulated drive: backup, compare, restore and
// scan, their failures, and the program running them without a display beside a window copy.
#include "cli/compare_command.h"
#include "cli/drive_command.h"
#include "cli/drive_session.h"
#include "cli/schema_file_check.h"
#include "core/register_map.h"
#include "core/schema_document.h"
#include "link/identification.h"
#include "message_recorder.h"
#include "modbus/serial_line.h"
#include "support/command_result.h"
#include "support/drive_sim_process.h"
#include "support/program_run.h"
#include "support/test_program_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDomElement>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Changes a schema file in place (elements removed, values or limits set), as a file made
// elsewhere would differ from the program's own.
bool editSchema(const QString& path, const std::function<void(SchemaDocument&)>& change) {
    SchemaDocument doc;
    if (!doc.load(path))
        return false;
    change(doc);
    return doc.write(path);
}

void removeElement(SchemaDocument& doc, const QString& name) {
    QDomElement e = doc.element(name);
    e.parentNode().removeChild(e);
}

// The names a warning lists on the line after its heading ("torvane: heading").
QStringList namesAfter(const QString& err, const QString& heading) {
    const QStringList lines = err.split('\n');
    const qsizetype at = lines.indexOf("torvane: " + heading);
    if (at < 0 || at + 1 >= lines.size())
        return {};
    return lines[at + 1].split(", ");
}

// The password of a restore, for one scope.
class PasswordVariable {
public:
    explicit PasswordVariable(const QByteArray& password) { qputenv("TORVANE_PASSWORD", password); }
    ~PasswordVariable() { qunsetenv("TORVANE_PASSWORD"); }
};

class DriveCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.useDeliveredSysFiles();
        QString error;
        ASSERT_TRUE(drive.start(&error)) << error.toStdString();
        // The drive's clock stands still, so that a dump shows only what was written.
        for (const char* r : {"8482", "8483", "8484", "8485", "8486", "8487"}) // year .. second
            drive.ok(QStringLiteral("hold %1 1").arg(r));
    }

    // The simulator's line; the time-out short, so that a silent drive fails soon.
    QStringList line() const {
        return {"--port", drive.portPath(), "--framing", "rtu", "--stop-bits",
                "1",      "--timeout",      "300"};
    }
    QStringList command(const QString& name, const QString& file) const {
        return QStringList{name} + line() + QStringList{file};
    }
    QString dump() { return drive.command("dump").join('\n'); }
    QStringList names(const QString& out) {
        QStringList result;
        for (const QString& row : out.split('\n', Qt::SkipEmptyParts))
            result << row.section('\t', 0, 0);
        return result;
    }

    TestProgramFolder folder;
    MessageRecorder recorder;
    DriveSimProcess drive; // VIC-32 А, RTU, address 1
    QTemporaryDir dir;
};

// A restore into a running drive: the values that may change only while it is blocked are
// kept back and named, the rest is written, and the read-back lists what still differs.
TEST_F(DriveCommandsTest, ARestoreToARunningDriveKeepsTheLockedValuesBack) {
    const QString backup = dir.filePath("backup.xml");
    ASSERT_EQ(runDriveCommand(command("backup", backup)).code, DriveCommand::Done);
    const int kp = drive.get("RS_Kp1");
    const int filter = drive.get("AIN_VIN1_Tfilter");
    drive.set("RS_Kp1", kp + 40);
    drive.set("AIN_VIN1_Tfilter", filter + 3);
    drive.ok("status 8 1"); // BLC OFF: the drive runs

    PasswordVariable password("123");
    const CommandResult r = runDriveCommand(command("restore", backup));
    EXPECT_EQ(r.code, DriveCommand::Different) << r.err.toStdString();
    // The warning's line of names, after its heading.
    const QStringList lines = r.err.split('\n');
    const qsizetype heading = lines.indexOf(
        "torvane: Параметры не записаны в ПЧ (изменяются только при заблокированном ПЧ):");
    ASSERT_GE(heading, 0) << r.err.toStdString();
    ASSERT_LT(heading + 1, lines.size());
    const QStringList kept = lines[heading + 1].split(", ");
    EXPECT_TRUE(kept.contains("RS_Kp1")) << lines[heading + 1].toStdString();
    EXPECT_FALSE(kept.contains("AIN_VIN1_Tfilter")) << lines[heading + 1].toStdString();
    EXPECT_TRUE(names(r.out).contains("RS_Kp1")) << r.out.toStdString();
    EXPECT_EQ(drive.get("RS_Kp1"), kp + 40);
    EXPECT_EQ(drive.get("AIN_VIN1_Tfilter"), filter);
}

// Every failure ends with exit 2, a message naming the cause, nothing on stdout, no file
// written and nothing written to the drive.
TEST_F(DriveCommandsTest, FailuresExitTwoWithTheCauseAndWriteNothing) {
    const QString vic = dir.filePath("vic.xml");
    ASSERT_EQ(runDriveCommand(command("backup", vic)).code, DriveCommand::Done);
    const QString sio = folder.writeSchema(dir.filePath("sio.xml"), 1, 2);
    const QString vicOtherSize = folder.writeSchema(dir.filePath("vic-10.xml"), 2, 1);
    drive.set("RS_Kp1", drive.get("RS_Kp1") + 1); // a restore would have something to write
    const QString fresh = dir.filePath("fresh.xml");

    struct Case {
        const char* what;
        QStringList arguments;
        QByteArray password;
        QString message; // a line of stderr
        bool silent = false;
    } cases[] = {
        {"compare with a drive of another type", command("compare", sio), "",
         Identification::wrongTypeMessage().section('\r', 0, 0)},
        {"restore to a drive of another type", command("restore", sio), "123",
         Identification::wrongTypeMessage().section('\r', 0, 0)},
        {"restore to a drive of another size", command("restore", vicOtherSize), "123",
         Identification::wrongSizeMessage().section('\r', 0, 0)},
        {"restore with a wrong password", command("restore", vic), "nope", "Неверный пароль."},
        {"restore from /dev/zero", command("restore", "/dev/zero"), "123",
         SchemaFileCheck::notRegularText("/dev/zero")},
        {"compare with a missing file", command("compare", dir.filePath("none.xml")), "",
         "Ошибка загрузки схемы из файла \"" + dir.filePath("none.xml") + "\" !"},
        {"backup of a silent drive", command("backup", fresh), "", "ПЧ не отвечает (адрес 1).",
         true},
        {"compare with a silent drive", command("compare", vic), "",
         "Не удалось установить связь с устройством!", true},
        {"restore to a silent drive", command("restore", vic), "123",
         "Не удалось установить связь с устройством!", true},
        {"no drive at that address",
         QStringList{"backup"} + line() + QStringList{"--address", "9", fresh}, "",
         "ПЧ не отвечает (адрес 9)."},
    };
    const QString before = dump();
    for (const Case& c : cases) {
        if (c.silent)
            drive.ok("fault silent");
        std::unique_ptr<PasswordVariable> password;
        if (!c.password.isEmpty())
            password = std::make_unique<PasswordVariable>(c.password);
        const CommandResult r = runDriveCommand(c.arguments);
        if (c.silent)
            drive.ok("fault clear");
        EXPECT_EQ(r.code, DriveCommand::Failure) << c.what;
        EXPECT_TRUE(r.err.contains("torvane: " + c.message))
            << c.what << ": " << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << c.what;
        EXPECT_FALSE(QFileInfo::exists(fresh)) << c.what;
        EXPECT_EQ(dump(), before) << c.what;
    }
}

// A file without some of the drive's parameters: what it lacks keeps the drive's value, in
// register blocks and bit blocks alike, and is named; what it holds is written.
TEST_F(DriveCommandsTest, ARestoreKeepsTheDrivesValueWhereTheFileHasNone) {
    const QString backup = dir.filePath("backup.xml");
    ASSERT_EQ(runDriveCommand(command("backup", backup)).code, DriveCommand::Done);
    struct Case {
        const char* missing; // where in its block: first register, a middle one, a middle bit
        int driveValue;      // raw, unlike what any neighbour would leave in a buffer
    } const cases[] = {{"ZI_Tr1", 4321}, {"RS_Kp1", 1234}, {"TO2_State", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        const QString file = dir.filePath(QStringLiteral("without-%1.xml").arg(c.missing));
        ASSERT_TRUE(QFile::copy(backup, file));
        // The parameter written just before the missing one in the same set.
        ASSERT_TRUE(editSchema(file, [&](SchemaDocument& doc) {
            removeElement(doc, c.missing);
            doc.setNumber("TR_Kp1", 7.77);
        }));
        drive.set(c.missing, c.driveValue);
        drive.set("TR_Kp1", 100);
        PasswordVariable password("123");
        const CommandResult r = runDriveCommand(command("restore", file));
        EXPECT_EQ(r.code, DriveCommand::Done) << r.err.toStdString();
        EXPECT_EQ(drive.get(c.missing), c.driveValue) << "a value the file does not hold";
        EXPECT_EQ(drive.get("TR_Kp1"), 777);
        EXPECT_EQ(namesAfter(r.err, "В файле нет параметров, в ПЧ оставлены их значения:"),
                  QStringList{c.missing})
            << r.err.toStdString();
        QFile::remove(file);
    }
}

// A file's own limits and lists are shown as they stand, but a value goes to the drive only
// when it also fits the template of its type at the drive's power size. Refused values are
// named, everything else is written, and the restore fails.
TEST_F(DriveCommandsTest, ARestoreRefusesValuesOutsideTheTemplatesLimits) {
    const QString backup = dir.filePath("backup.xml");
    ASSERT_EQ(runDriveCommand(command("backup", backup)).code, DriveCommand::Done);
    struct Case {
        const char* what;
        const char* name;
        const char* attribute; // widened in the file; empty: none
        const char* wide;
        double value;
    } const cases[] = {
        {"above the 32 А drive's limit, the file's own raised", "RS_max1", "Max", "1000", 500},
        {"below the template's lower limit, the file's own lowered", "RS_max1", "Min", "-1000", -5},
        {"past the end of the template's list", "AOUT_DAC1", "", "", 99},
        {"past the end of a list the file made longer", "AOUT_DAC1", "Items",
         "0;1;2;3;4;5;6;7;8;9;10;11;12;13;14;15;16;17;18;19;20;21;22;23;24;25;26;27;28;29;30", 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = dir.filePath("wide.xml");
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(backup, file));
        ASSERT_TRUE(editSchema(file, [&](SchemaDocument& doc) {
            if (*c.attribute)
                doc.element(c.name).setAttribute(c.attribute, c.wide);
            doc.setNumber(c.name, c.value);
            doc.setNumber("TR_Kp1", 3.33); // something that is written
        }));
        const int before = drive.get(c.name);
        PasswordVariable password("123");
        const CommandResult r = runDriveCommand(command("restore", file));
        EXPECT_EQ(r.code, DriveCommand::Failure) << r.err.toStdString();
        EXPECT_EQ(namesAfter(r.err, "Параметры не записаны в ПЧ (значение вне допустимых пределов "
                                    "или не помещается в регистр):"),
                  QStringList{c.name})
            << r.err.toStdString();
        EXPECT_EQ(drive.get(c.name), before);
        EXPECT_EQ(drive.get("TR_Kp1"), 333);
        // The file itself still opens with what it says.
        SchemaDocument doc;
        ASSERT_TRUE(doc.load(file));
        EXPECT_DOUBLE_EQ(doc.number(c.name), c.value);
    }
}

// A restore the drive stops half-way (a running drive refuses a parameter) names the sections
// written, the one it stopped in and those not written, and exits 2.
TEST_F(DriveCommandsTest, ARefusedRestoreNamesTheSectionsWrittenAndNot) {
    const QString backup = dir.filePath("backup.xml");
    ASSERT_EQ(runDriveCommand(command("backup", backup)).code, DriveCommand::Done);
    const QString before =
        "Инициализация, Автонастройка, Логические входы, Цифровой потенциометр, Аналоговые "
        "выходы, Импульсные выходы, Транзисторные выходы, Релейные выходы, Индикаторы, Параметры "
        "Функций, Балластный резистор, Fieldbus, Специальные режимы";
    const struct {
        const char* what;
        int address; // the drive refuses every request that touches it
        const char* stoppedAt;
        const char* notWritten;
    } cases[] = {
        {"a block in the middle of the first set (RS_Kp1)", 9508, "RS_Tcount1 … RS_max1",
         "Набор параметров 1 (частично), Набор параметров 2"},
        {"the first block of the first set (TR_Ena1)", 17664, "TR_Ena1",
         "Набор параметров 1, Набор параметров 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        drive.ok(QStringLiteral("fault exception %1 16").arg(c.address));
        PasswordVariable password("123");
        const CommandResult r = runDriveCommand(command("restore", backup));
        drive.ok("fault clear");
        EXPECT_EQ(r.code, DriveCommand::Failure);
        EXPECT_TRUE(r.err.contains("torvane: Параметр временно недоступен!"))
            << r.err.toStdString();
        const QStringList lines = r.err.split('\n');
        EXPECT_TRUE(lines.contains(
            QStringLiteral(
                "torvane: Запись остановлена в разделе \"Набор параметров 1\" на \"%1\".")
                .arg(c.stoppedAt)))
            << r.err.toStdString();
        EXPECT_TRUE(lines.contains("torvane: Записаны разделы: " + before + "."))
            << r.err.toStdString();
        EXPECT_TRUE(lines.contains(QStringLiteral("torvane: Не записаны разделы: %1, Набор "
                                                  "параметров 3, Набор параметров 4.")
                                       .arg(c.notWritten)))
            << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << "no read-back after a failed write";
    }
}

// An exception answer to the identification is the drive's own word, told as the transfers
// tell it, not a drive that does not answer.
TEST_F(DriveCommandsTest, AnExceptionAtTheIdentificationIsReportedAsTheTransfersReportIt) {
    const struct {
        int code;
        const char* message; // the first line of the transfers' message
    } cases[] = {
        {2, "Номер ошибки : 2"}, {1, "Номер ошибки : 1"}, {16, "Параметр временно недоступен!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        drive.ok(QStringLiteral("fault exception 8475 %1").arg(c.code)); // SoftRelease1
        const CommandResult r = runDriveCommand(command("backup", dir.filePath("none.xml")));
        drive.ok("fault clear");
        EXPECT_EQ(r.code, DriveCommand::Failure);
        EXPECT_TRUE(r.err.contains(QStringLiteral("torvane: ") + c.message)) << r.err.toStdString();
        EXPECT_FALSE(r.err.contains("ПЧ не отвечает")) << r.err.toStdString();
    }
}

// A backup that could not be written is found out before the drive is asked anything: with a
// silent drive the answer is about the target, not the drive.
TEST_F(DriveCommandsTest, ABackupTargetThatCannotBeWrittenIsRefusedFirst) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder"));
    const struct {
        QString target;
        QString message;
    } cases[] = {
        {dir.filePath("folder"), QStringLiteral("Схема не может быть записана в \"%1\": это папка.")
                                     .arg(dir.filePath("folder"))},
        {dir.filePath("missing/drive.xml"),
         QStringLiteral("Схема не может быть записана в \"%1\": папка \"%2\" не существует.")
             .arg(dir.filePath("missing/drive.xml"), dir.filePath("missing"))},
    };
    drive.ok("fault silent");
    for (const auto& c : cases) {
        const CommandResult r = runDriveCommand(command("backup", c.target));
        EXPECT_EQ(r.code, DriveCommand::Failure);
        EXPECT_EQ(r.err, "torvane: " + c.message + "\n");
    }
    drive.ok("fault clear");
}

TEST_F(DriveCommandsTest, HelpAndArgumentErrors) {
    for (const char* name : {"backup", "restore", "compare", "scan"}) {
        const CommandResult r = runDriveCommand({name, "--help"});
        EXPECT_EQ(r.code, DriveCommand::Done) << name;
        EXPECT_TRUE(r.out.startsWith(QStringLiteral("torvane ") + name)) << r.out.toStdString();
        EXPECT_TRUE(r.out.contains("--framing")) << name;
    }
    struct Case {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"backup", "--port", "1"}, "Нужен ровно один файл схемы."},
        {{"backup", "a.xml", "b.xml"}, "Нужен ровно один файл схемы."},
        {{"compare", "--verbose", "a.xml"}, "Неизвестный параметр \"--verbose\"."},
        {{"scan", "--address", "3"}, "Неизвестный параметр \"--address\"."},
        {{"scan", "--from", "9", "--to", "3"}, "--from больше --to."},
        {{"scan", "--to", "250"}, "Неверное значение --to \"250\" (допустимо: 1..247)."},
    };
    for (const Case& c : cases) {
        const CommandResult r = runDriveCommand(c.arguments);
        EXPECT_EQ(r.code, DriveCommand::Failure) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.err.section('\n', 0, 0), "torvane: " + c.message);
    }
}

TEST(DriveScan, OneDriveAtAddressSevenIsListed) {
    DriveSimProcess::Config config;
    config.address = 7;
    config.extra = {"--firmware", "123456"};
    DriveSimProcess drive(config);
    QString error;
    ASSERT_TRUE(drive.start(&error)) << error.toStdString();
    const QStringList line = {"--port", drive.portPath(), "--framing", "rtu", "--timeout", "300"};
    const CommandResult tsv =
        runDriveCommand(QStringList{"scan"} + line + QStringList{"--from", "5", "--to", "9"});
    EXPECT_EQ(tsv.code, DriveCommand::Done) << tsv.err.toStdString();
    EXPECT_EQ(tsv.out, "7\tVIC\t32 А\t123456\n");
    const CommandResult json = runDriveCommand(QStringList{"scan", "--json"} + line +
                                               QStringList{"--from", "7", "--to", "8"});
    EXPECT_EQ(json.out,
              "{\"address\":\"7\",\"type\":\"VIC\",\"size\":\"32 А\",\"firmware\":\"123456\"}\n");
    const CommandResult none =
        runDriveCommand(QStringList{"scan"} + line + QStringList{"--from", "1", "--to", "2"});
    EXPECT_EQ(none.code, DriveCommand::Failure);
    EXPECT_TRUE(none.out.isEmpty());
}

// The program itself, with no display and a platform that does not exist, beside a running
// window copy: no lock, no platform plugin.
TEST_F(DriveCommandsTest, TheProgramRunsThemWithoutADisplayBesideAWindow) {
    ProgramRun run;
    if (run.program().isEmpty())
        GTEST_SKIP() << "torvane is not built beside the tests";
    ASSERT_TRUE(run.startWindowCopy());
    run.withoutDisplay();
    QProcessEnvironment env = run.env;
    env.insert("TORVANE_PASSWORD", "456");
    const QString backup = dir.filePath("backup.xml");
    struct Case {
        QString command;
        int code;
    } cases[] = {{"backup", 0}, {"compare", 0}, {"restore", 0}};
    for (const Case& c : cases) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(run.program(), command(c.command, backup));
        ASSERT_TRUE(process.waitForFinished(60000)) << c.command.toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.command.toStdString();
        EXPECT_EQ(process.exitCode(), c.code)
            << c.command.toStdString() << process.readAllStandardError().toStdString();
        // Progress without a terminal: plain lines, never a carriage return.
        EXPECT_FALSE(process.readAllStandardError().contains('\r')) << c.command.toStdString();
    }
    EXPECT_TRUE(QFileInfo(backup).isFile());
}

// A gateway between the program and the simulated drive that passes the bytes on until it has
// passed a number of requests, then closes both connections.
class ClosingGateway : public QObject {
public:
    ClosingGateway(int upstreamPort, int requestsBeforeClose)
        : m_upstreamPort(upstreamPort), m_left(requestsBeforeClose) {
        QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_client = m_server.nextPendingConnection();
            m_upstream = new QTcpSocket(this);
            m_upstream->connectToHost(QHostAddress::LocalHost, quint16(m_upstreamPort));
            QObject::connect(m_client, &QTcpSocket::readyRead, this, [this] {
                if (m_left-- <= 0) {
                    m_client->abort();
                    m_upstream->abort();
                    return;
                }
                m_upstream->write(m_client->readAll());
            });
            QObject::connect(m_upstream, &QTcpSocket::readyRead, this,
                             [this] { m_client->write(m_upstream->readAll()); });
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    int port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QTcpSocket* m_client = nullptr;
    QTcpSocket* m_upstream = nullptr;
    int m_upstreamPort;
    int m_left;
};

// The commands through a gateway: Modbus TCP and RTU frames over TCP.
class DriveCommandsOverTcp : public ::testing::Test, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        folder.useDeliveredSysFiles();
        DriveSimProcess::Config config;
        config.tcpFraming = GetParam();
        drive = std::make_unique<DriveSimProcess>(config);
        QString error;
        ASSERT_TRUE(drive->start(&error)) << error.toStdString();
        for (const char* r : {"8482", "8483", "8484", "8485", "8486", "8487"}) // clock held
            drive->ok(QStringLiteral("hold %1 1").arg(r));
    }
    QStringList command(const QString& name, const QString& file, int port = 0) const {
        const QString option = GetParam() == SerialLine::Tcp ? "--tcp" : "--tcp-rtu";
        return {
            name,        option, QStringLiteral("127.0.0.1:%1").arg(port ? port : drive->tcpPort()),
            "--timeout", "300",  file};
    }

    TestProgramFolder folder;
    MessageRecorder recorder;
    std::unique_ptr<DriveSimProcess> drive;
    QTemporaryDir dir;
};

TEST_P(DriveCommandsOverTcp, BackupCompareAndRestoreThroughAGateway) {
    const QString backup = dir.filePath("backup.xml");
    const CommandResult b = runDriveCommand(command("backup", backup));
    ASSERT_EQ(b.code, DriveCommand::Done) << b.err.toStdString();
    EXPECT_EQ(runDriveCommand(command("compare", backup)).code, DriveCommand::Done);

    const int kp1 = drive->get("RS_Kp1");
    drive->set("RS_Kp1", kp1 + 40);
    const CommandResult c = runDriveCommand(command("compare", backup));
    EXPECT_EQ(c.code, DriveCommand::Different) << c.err.toStdString();
    EXPECT_EQ(c.out.section('\t', 0, 0), "RS_Kp1") << c.out.toStdString();

    PasswordVariable password("123");
    const CommandResult r = runDriveCommand(command("restore", backup));
    EXPECT_EQ(r.code, DriveCommand::Done) << r.err.toStdString();
    EXPECT_EQ(drive->get("RS_Kp1"), kp1);
}

// A connection that fails or drops ends the command with its host and cause, as the window
// names them, and no file is written.
TEST_P(DriveCommandsOverTcp, LostGatewayFailsWithItsCauseAndWritesNothing) {
    int nobody = 0;
    {
        QTcpServer closed; // a port that was free a moment ago, with nobody listening now
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        nobody = closed.serverPort();
    }
    enum class Peer { ClosesMidway, Nobody, ClosesAtOnce, NoSuchName };
    struct Case {
        const char* what;
        Peer peer;
        const char* message; // a line of stderr; %1 the target
    } const cases[] = {
        {"the gateway closes the connection in the middle of the transfer", Peer::ClosesMidway,
         "Связь с %1 потеряна: соединение закрыто другой стороной."},
        {"nobody listens at the port", Peer::Nobody,
         "Не удалось соединиться с %1: соединение отклонено."},
        {"the connection is accepted and closed", Peer::ClosesAtOnce,
         "Не удалось соединиться с %1: соединение закрыто другой стороной."},
        // The reserved top-level domain never resolves.
        {"the name does not resolve", Peer::NoSuchName,
         "Не удалось соединиться с %1: имя не найдено."},
    };
    // compare goes through the window's link, backup through its own probe first.
    const QString schema = folder.writeSchema(dir.filePath("schema.xml"), 2, 4);
    for (const Case& c : cases) {
        for (const bool backup : {true, false}) {
            const std::string what = std::string(c.what) + (backup ? " (backup)" : " (compare)");
            // Each run gets its gateway afresh: it counts the requests it passes.
            ClosingGateway gateway(drive->tcpPort(), c.peer == Peer::ClosesMidway ? 10 : 0);
            ASSERT_TRUE(gateway.listen());
            const QString target = c.peer == Peer::NoSuchName ? QStringLiteral("drive.invalid:502")
                                   : c.peer == Peer::Nobody
                                       ? QStringLiteral("127.0.0.1:%1").arg(nobody)
                                       : QStringLiteral("127.0.0.1:%1").arg(gateway.port());
            const QString file = dir.filePath("backup.xml");
            QStringList arguments = command(backup ? "backup" : "compare", backup ? file : schema);
            arguments[2] = target;
            const CommandResult r = runDriveCommand(arguments);
            EXPECT_EQ(r.code, DriveCommand::Failure) << what;
            EXPECT_TRUE(r.err.split('\n').contains(QStringLiteral("torvane: ") +
                                                   QString::fromUtf8(c.message).arg(target)))
                << what << ": " << r.err.toStdString();
            EXPECT_FALSE(r.err.contains("ПЧ не отвечает")) << what;
            EXPECT_FALSE(QFileInfo::exists(file)) << what;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Framings, DriveCommandsOverTcp,
                         ::testing::Values(int(SerialLine::Tcp), int(SerialLine::Rtu)),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == SerialLine::Tcp ? "ModbusTcp"
                                                                              : "RtuOverTcp");
                         });

} // namespace
