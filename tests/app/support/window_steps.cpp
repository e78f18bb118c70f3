#include "window_steps.h"

#include "gui/live/live_monitors.h"
#include "gui/windows/schema_window.h"
#include "link/section_transfer.h"
#include "live/monitoring.h"
#include "support/schema_link.h"

#include <QAction>
#include <QSignalSpy>
#include <gtest/gtest.h>

void runTransfer(SchemaWindow* form, QAction* action) {
    ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
    QSignalSpy finished(form->transfer(), &SectionTransfer::finished);
    action->trigger();
    EXPECT_TRUE(finished.count() > 0 || finished.wait(60000)) << "the transfer did not end";
}

void monitorBriefly(SchemaWindow* form) {
    form->setCurrentPage(SchemaWindow::ModesPage);
    Monitoring* monitoring = form->liveMonitors()->monitoring();
    QSignalSpy decoded(monitoring, &Monitoring::decoded);
    form->toggleMonitoringAction->trigger();
    EXPECT_TRUE(monitoring->isRunning());
    EXPECT_TRUE(waitUntil([&] { return decoded.count() >= 3; }, 10000));
    form->toggleMonitoringAction->trigger();
    EXPECT_FALSE(monitoring->isRunning());
}
