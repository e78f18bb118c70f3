// The simulator's console commands that set the status positions, the clock and held registers.
#include "support/drive_sim_process.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

namespace {

TEST(StatusConsole, CommandsAndRefusals) {
    DriveSimProcess sim;
    QString error;
    ASSERT_TRUE(sim.start(&error)) << error.toStdString();

    struct Case {
        const char* command;
        const char* answer; // the start of the last line
    };
    const Case cases[] = {
        {"status 3 F", "ok"},
        {"status 14 8", "ok"},
        {"status 7 1", "error no such status position"},
        {"status 11 1", "error no such status position"},
        {"status 15 1", "error no such status position"},
        {"status 3 G", "error bad digit"},
        {"status 3 10", "error bad digit"},
        {"hold Hour 23", "ok"},
        {"hold NoSuchName 1", "error no such register"},
        {"hold BlcOff 1", "error no such register"}, // a coil
        {"hold Minute 70000", "error bad value"},
        {"release NoSuchName", "error no such register"},
        {"clock 2030-13-01 00:00:00", "error bad date or time"},
        {"clock 2030-01-01 10:00:00", "ok"},
    };
    for (const Case& c : cases) {
        const QStringList lines = sim.command(QString::fromLatin1(c.command));
        ASSERT_FALSE(lines.isEmpty()) << c.command;
        EXPECT_TRUE(lines.last().startsWith(QString::fromLatin1(c.answer)))
            << c.command << " -> " << lines.last().toStdString();
    }
    // Held positions and registers stay while the drive lives on; the clock runs from its
    // setting.
    // The drive takes its new clock up at its next step.
    auto within = [&](const std::function<bool()>& condition) {
        QDeadlineTimer deadline(3000);
        while (!condition() && !deadline.hasExpired())
            QThread::msleep(5);
        return condition();
    };
    EXPECT_TRUE(within([&] { return sim.get(QStringLiteral("Year")) == 30; }));
    const QString line = sim.ok(QStringLiteral("status"));
    EXPECT_EQ(line.mid(2, 1), QStringLiteral("F")) << line.toStdString();
    EXPECT_EQ(line.mid(13, 1), QStringLiteral("8")) << line.toStdString();
    EXPECT_EQ(line.size(), 14);
    EXPECT_EQ(sim.get(QStringLiteral("Hour")), 23);

    sim.ok(QStringLiteral("status 3 free"));
    sim.ok(QStringLiteral("release Hour"));
    sim.ok(QStringLiteral("clock now"));
    // Released, they follow the drive's next step.
    EXPECT_TRUE(within([&] { return sim.ok(QStringLiteral("status")).mid(2, 1) == "0"; }));
    EXPECT_EQ(sim.get(QStringLiteral("Hour")), QTime::currentTime().hour());
    EXPECT_EQ(sim.get(QStringLiteral("Year")), QDate::currentDate().year() - 2000);
}

} // namespace
