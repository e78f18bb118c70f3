// A backup by the command line holds what the window's "Параметры ПЧ в схему" receives from
// the same drive; compare and restore of that backup against the drive.
#include "cli/compare_command.h"
#include "cli/drive_command.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "support/app_fixture.h"
#include "support/command_result.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The password of a restore, for one scope.
class PasswordVariable {
public:
    explicit PasswordVariable(const QByteArray& password) { qputenv("TORVANE_PASSWORD", password); }
    ~PasswordVariable() { qunsetenv("TORVANE_PASSWORD"); }
};

class WindowBackupTest : public AppTest {
protected:
    void SetUp() override {
        folder.useDeliveredSysFiles();
        QString error;
        ASSERT_TRUE(drive.start(&error)) << error.toStdString();
        // The drive's clock stands still, so that a dump shows only what was written.
        for (const char* r : {"8482", "8483", "8484", "8485", "8486", "8487"}) // year .. second
            drive.ok(QStringLiteral("hold %1 1").arg(r));
    }

    QStringList command(const QString& name, const QString& file) const {
        return {name,          "--port", drive.portPath(), "--framing", "rtu",
                "--stop-bits", "1",      "--timeout",      "300",       file};
    }
    QString dump() { return drive.command("dump").join('\n'); }
    QStringList names(const QString& out) {
        QStringList result;
        for (const QString& row : out.split('\n', Qt::SkipEmptyParts))
            result << row.section('\t', 0, 0);
        return result;
    }

    DriveSimProcess drive; // VIC-32 А, RTU, address 1
    QTemporaryDir dir;
};

} // namespace

TEST_F(WindowBackupTest, BackupCompareAndRestoreOfTheWindowsParameters) {
    // The window's "Параметры ПЧ в схему", saved, as the reference.
    const QString windowFile = dir.filePath("window.xml");
    {
        auto main = makeMainWindow();
        SchemaWindow* form = onlineNewSchema(*main, drive);
        ASSERT_NE(form, nullptr);
        form->receiveAllAction->trigger();
        ASSERT_TRUE(waitUntil([&] { return form->receiveAllAction->isEnabled(); }, 20000));
        ASSERT_TRUE(form->document().write(windowFile));
        form->disconnectAction->trigger();
        ASSERT_TRUE(waitUntil([&] { return !form->isOnline(); }, 5000));
    }

    const QString backup = dir.filePath("backup.xml");
    const QString before = dump();
    const CommandResult b = runDriveCommand(command("backup", backup));
    ASSERT_EQ(b.code, DriveCommand::Done) << b.err.toStdString();
    EXPECT_TRUE(b.out.isEmpty());
    EXPECT_EQ(dump(), before) << "a backup writes nothing";
    {
        // The same parameters as the window received, by the schema compare.
        QString outText, errText;
        QTextStream o(&outText), e(&errText);
        EXPECT_EQ(CompareCommand::run({"--compare", windowFile, backup}, o, e),
                  CompareCommand::Equal);
        o.flush();
        e.flush();
        EXPECT_TRUE(outText.isEmpty()) << outText.toStdString() << errText.toStdString();
    }
    EXPECT_EQ(runDriveCommand(command("compare", backup)).code, DriveCommand::Done);

    // Three changes on the drive's side: two registers (sets 1 and 2) and a bit.
    const int kp1 = drive.get("RS_Kp1");
    const int kp2 = drive.get("RS_Kp2");
    const int tr = drive.get("TR_Ena1");
    drive.set("RS_Kp1", kp1 + 40);
    drive.set("RS_Kp2", kp2 + 20);
    drive.set("TR_Ena1", 1 - tr);
    const QString changed = dump();
    const CommandResult c = runDriveCommand(command("compare", backup));
    EXPECT_EQ(c.code, DriveCommand::Different) << c.err.toStdString();
    QStringList rows = names(c.out);
    rows.sort();
    EXPECT_EQ(rows, (QStringList{"RS_Kp1", "RS_Kp2", "TR_Ena1"})) << c.out.toStdString();
    for (const QString& row : c.out.split('\n', Qt::SkipEmptyParts))
        EXPECT_EQ(row.split('\t').size(), 5) << row.toStdString();
    EXPECT_EQ(dump(), changed) << "a compare writes nothing";

    // The backup back into the drive: the old values, read back equal.
    {
        PasswordVariable password("123"); // the delivered user password
        const CommandResult r = runDriveCommand(command("restore", backup));
        EXPECT_EQ(r.code, DriveCommand::Done) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty()) << r.out.toStdString();
    }
    EXPECT_EQ(drive.get("RS_Kp1"), kp1);
    EXPECT_EQ(drive.get("RS_Kp2"), kp2);
    EXPECT_EQ(drive.get("TR_Ena1"), tr);
    EXPECT_EQ(runDriveCommand(command("compare", backup)).code, DriveCommand::Done);
}
