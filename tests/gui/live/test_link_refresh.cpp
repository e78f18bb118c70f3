// Two windows' links, each with its drive behind a port of its own: each link's monitoring
// polls at that link's refresh period.
// The lambdas here record into locals of the test while it waits on them; clazy cannot tell
// that the wait ends inside the test.
// clazy:excludeall=lambda-in-connect
#include "link/connection_settings.h"
#include "link/request_numbers.h"
#include "live/monitoring.h"
#include "message_recorder.h"
#include "modbus/modbus_master.h"
#include "support/two_links.h"
#include "support/workspace_link.h"

#include <gtest/gtest.h>

namespace {

using TwoLinksTest = TwoLinks<WorkspaceLink>;

TEST_F(TwoLinksTest, MonitoringPollsAtItsOwnLinksRefreshPeriod) {
    a.changeSettings([](ConnectionSettings& s) { s.refreshPeriod = 50; });
    b.changeSettings([](ConnectionSettings& s) { s.refreshPeriod = 10000; });
    EXPECT_EQ(a.link->engine()->refreshPeriod(), 50);
    EXPECT_EQ(b.link->engine()->refreshPeriod(), 10000);
    ASSERT_TRUE(a.connectAndWait()) << messages.texts().join(" | ").toStdString();
    ASSERT_TRUE(b.connectAndWait()) << messages.texts().join(" | ").toStdString();

    int polledA = 0;
    int polledB = 0;
    QObject::connect(a.link->master(), &ModbusMaster::resultOk,
                     [&](int handle) { polledA += handle == Request::Monitoring; });
    QObject::connect(b.link->master(), &ModbusMaster::resultOk,
                     [&](int handle) { polledB += handle == Request::Monitoring; });
    b.live->monitoring()->start();
    ASSERT_TRUE(waitUntil([&] { return polledB == 1; }, 5000));
    a.live->monitoring()->start();
    // Well inside the slow link's period, the fast one has polled many times.
    ASSERT_TRUE(waitUntil([&] { return polledA >= 8; }, 5000)) << polledA;
    EXPECT_EQ(polledB, 1);
    EXPECT_TRUE(messages.entries.isEmpty()) << messages.texts().join(" | ").toStdString();
}

} // namespace
