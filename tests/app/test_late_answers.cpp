// The window's receive through a line whose answers come late or twice: every value is the
// drive's own, compared with what a clean line gives.
#include "cli/compare_command.h"
#include "core/schema_document.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "support/app_fixture.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"
#include "support/window_steps.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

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

class LateAnswerReceive : public AppTest {
protected:
    void SetUp() override { folder.useDeliveredSysFiles(); }

    QTemporaryDir dir;
};

} // namespace

// "Параметры ПЧ в схему" goes through the same master: under late and repeated answers the
// window's document gets the drive's own values.
TEST_F(LateAnswerReceive, TheWindowsReceiveStoresOnlyTheDrivesValues) {
    struct Case {
        const char* what;
        QStringList faults;
    } const cases[] = {
        {"clean", {}},
        {"every 5th answer 1.2 time-outs late", {"--late-every", "5", "--late-ms", "1200"}},
        {"every answer twice, 5 ms apart", {"--duplicate", "5"}},
    };
    const QString clean = dir.filePath("window-clean.xml");
    for (const Case& c : cases) {
        DriveSimProcess::Config config;
        config.extra = c.faults;
        DriveSimProcess drive(config);
        auto main = makeMainWindow();
        SchemaWindow* form = onlineNewSchema(*main, drive);
        ASSERT_NE(form, nullptr) << c.what;
        for (const char* r : {"8482", "8483", "8484", "8485", "8486", "8487"}) // clock held
            drive.ok(QStringLiteral("hold %1 1").arg(r));
        runTransfer(form, form->receiveAllAction);
        const QString file = c.faults.isEmpty() ? clean : dir.filePath("window-late.xml");
        ASSERT_TRUE(form->document().write(file)) << c.what;
        ASSERT_TRUE(form->isOnline()) << c.what << ": " << recorder.texts().join('|').toStdString();
        if (!c.faults.isEmpty()) {
            std::string differences;
            EXPECT_EQ(compareFiles(clean, file, &differences), CompareCommand::Equal)
                << c.what << "\n"
                << differences;
        }
        form->disconnectAction->trigger();
        ASSERT_TRUE(waitUntil([&] { return !form->isOnline(); }, 5000)) << c.what;
    }
}
