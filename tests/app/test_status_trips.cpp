// A trip the simulated drive reports, seen in a schema window: the strip above the pages and
// the status panel's row read the same decode.
#include "gui/live/status_panel.h"
#include "gui/live/trip_banner.h"
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "support/app_fixture.h"
#include "support/drive_sim_process.h"
#include "support/schema_link.h"

#include <QAction>
#include <gtest/gtest.h>

namespace {

class StatusTripsTest : public AppTest {};

TEST_F(StatusTripsTest, TheStripAndTheRowsLampShowTheSameTrip) {
    folder.useDeliveredSysFiles();
    DriveSimProcess drive; // VIC-32 А
    auto main = makeMainWindow();
    SchemaWindow* form = onlineNewSchema(*main, drive);
    ASSERT_NE(form, nullptr);
    TripBanner* banner = form->tripBanner();
    StatusPanel* panel = form->findChild<StatusPanel*>();
    ASSERT_TRUE(banner && panel);

    struct Case {
        int code; // of the trip history, as "trip CODE" takes it
        int row;  // of the status panel
        const char* lamp;
        const char* text;
    };
    const Case cases[] = {
        {3, 0, "RedOn", "[Код 3]"}, // a digit П1 has no text for: still a trip, lamp on
        {1, 0, "RedOn", "О [Аппаратная максимально-токовая защита]"},
        {13, 1, "RedOn", "L [Защита от понижения напряжения]"},
        {12, 4, "YellowOn", "T [Температурная защита преобразователя]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        drive.ok(QStringLiteral("trip %1").arg(c.code));
        form->readStatusLineAction->trigger();
        ASSERT_TRUE(waitUntil([&] { return !banner->isHidden(); }, 5000));
        EXPECT_EQ(panel->text(c.row), QString::fromUtf8(c.text));
        EXPECT_EQ(panel->lampName(c.row), QLatin1String(c.lamp));
        EXPECT_EQ(banner->text(),
                  panel->text(c.row).prepend(QStringLiteral("П%1: ").arg(c.row + 1)));

        drive.ok(QStringLiteral("reset"));
        form->readStatusLineAction->trigger();
        ASSERT_TRUE(waitUntil([&] { return banner->isHidden(); }, 5000));
        EXPECT_TRUE(panel->lampName(c.row).endsWith(QLatin1String("Off")));
    }
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join('|').toStdString();
}

} // namespace
