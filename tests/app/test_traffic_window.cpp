// "Журнал обмена": the frames of the active window's line, paused, filtered, saved, bounded.
#include "gui/windows/main_window.h"
#include "gui/windows/schema_window.h"
#include "gui/windows/traffic_model.h"
#include "gui/windows/traffic_window.h"
#include "link/drive_link.h"
#include "modbus/rtu_frame.h"
#include "modbus/traffic_log.h"
#include "support/app_fixture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QSortFilterProxyModel>

namespace {

// Feeds hand-built Modbus RTU frames into a TrafficLog and checks which rows a TrafficWindow makes
// of them. Two helpers build the frames, a read request and an exception answer, and
// RtuFrame::encode turns the slave number and the message into a whole frame. Frames appended
// after setLog() appear once refresh() is called, unless the window is paused. The last test uses
// real schema windows and checks that the log shown belongs to the active one.
QByteArray readRequest(int slave, int address) {
    QByteArray pdu;
    // Modbus sends the high byte first: address 8448 is 0x2100, so 0x21 goes before 0x00. The
    // count of 2 that follows has the same order.
    pdu.append(char(0x03)).append(char(address >> 8)).append(char(address & 0xFF));
    pdu.append(char(0)).append(char(2));
    return RtuFrame::encode(quint8(slave), pdu);
}

QByteArray exceptionAnswer(int slave, int code) {
    QByteArray pdu;
    // An exception answer repeats the function code with its top bit set: 3 becomes 0x83, and the
    // row still shows function 3.
    pdu.append(char(0x83)).append(char(code));
    return RtuFrame::encode(quint8(slave), pdu);
}

class TrafficWindowTest : public AppTest {};

TEST_F(TrafficWindowTest, RowsShowWhatEachFrameSays) {
    TrafficLog log(10);
    log.append(true, readRequest(1, 8448), 0);
    log.append(false, exceptionAnswer(1, 2), 0);
    log.appendDropped(exceptionAnswer(1, 2), 0);
    TrafficWindow form;
    form.setLog(&log);
    ASSERT_EQ(form.shownRows(), 3);
    const QStringList request = form.shownRowTexts(0);
    EXPECT_EQ(request.mid(1, 5), (QStringList{"запрос", "1", "3", "8448 / 2", ""}));
    EXPECT_EQ(request[6], QString::fromLatin1(readRequest(1, 8448).toHex(' ').toUpper()));
    const QStringList answer = form.shownRowTexts(1);
    EXPECT_EQ(answer.mid(1, 5), (QStringList{"ответ", "1", "3", "", "2 (неверный адрес)"}));
    EXPECT_EQ(form.shownRowTexts(2).at(1), "отброшено") << "a late answer, dropped";
}

TEST_F(TrafficWindowTest, PauseHoldsTheListFilterNarrowsItSaveWritesWhatIsShown) {
    TrafficLog log(100);
    TrafficWindow form;
    form.setLog(&log);
    log.append(true, readRequest(1, 100), 0);
    log.append(true, readRequest(2, 200), 0);
    form.refresh();
    EXPECT_EQ(form.shownRows(), 2);

    form.pauseButton()->click();
    ASSERT_TRUE(form.isPaused());
    log.append(true, readRequest(3, 300), 0);
    form.refresh();
    EXPECT_EQ(form.shownRows(), 2) << "a paused list stays as it is";
    form.pauseButton()->click(); // resuming takes what came meanwhile
    EXPECT_EQ(form.shownRows(), 3);

    form.filterEdit()->setText("200 /");
    ASSERT_EQ(form.shownRows(), 1);
    EXPECT_EQ(form.shownRowTexts(0).at(2), "2");

    FakeFileDialogs dialogs;
    const QString path = folder.dataFile(QStringLiteral("exchange.txt"));
    dialogs.saveAnswers << path;
    form.save();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("Время\tНаправление\t"));
    EXPECT_TRUE(lines[1].contains("\t2\t3\t200 / 2\t")) << lines[1].toStdString();
    EXPECT_TRUE(recorder.entries.isEmpty());
}

TEST_F(TrafficWindowTest, ListNeverHoldsMoreThanTheRing) {
    TrafficLog log(50);
    TrafficWindow form;
    form.setLog(&log);
    // Fewer new frames than the ring between looks, then more than the ring.
    for (int round = 0; round < 7; ++round) {
        for (int i = 0; i < 20; ++i)
            log.append(true, readRequest(1, round * 100 + i), 0);
        form.refresh();
        EXPECT_LE(form.shownRows(), 50);
    }
    EXPECT_EQ(form.shownRows(), 50);
    EXPECT_EQ(form.shownRowTexts(49).at(4), "619 / 2") << "the newest frame is last";
    EXPECT_EQ(form.shownRowTexts(0).at(4), "410 / 2") << "the oldest kept frame is first";
    for (int i = 0; i < 120; ++i)
        log.append(true, readRequest(2, i), 0);
    form.refresh();
    EXPECT_EQ(form.shownRows(), 50);
    EXPECT_EQ(form.shownRowTexts(0).at(4), "70 / 2");
}

// The tester checks every signal of the model, and of the filter above it as the window has
// one, against what they report, while the ring lets rows go from the front. A proxy without a
// filter knows the rows only from the signals: it must keep up with the model.
TEST_F(TrafficWindowTest, ModelSignalsMatchItsRowsAsTheRingTurns) {
    TrafficLog log(4);
    TrafficLog other(4);
    TrafficModel model;
    QSortFilterProxyModel filtered;
    filtered.setSourceModel(&model);
    filtered.setFilterKeyColumn(TrafficModel::AddressCount);
    filtered.setFilterFixedString(QStringLiteral("200 /"));
    QSortFilterProxyModel mirror;
    mirror.setSourceModel(&model);
    QAbstractItemModelTester modelTester(&model,
                                         QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester filterTester(&filtered,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setLog(&log);

    const auto lastAddress = [&mirror] {
        return mirror.index(mirror.rowCount() - 1, TrafficModel::AddressCount).data().toString();
    };
    int address = 0;
    const auto record = [&](TrafficLog& into, int count) {
        for (int i = 0; i < count; ++i)
            into.append(true, readRequest(1, address += 100), 0);
    };
    const struct {
        const char* what;
        int frames;
        bool clear;
        int rows;
    } steps[] = {
        {"first frames", 3, false, 3},
        {"one past the ring: the oldest leaves", 2, false, 4},
        {"more than the ring since the last look", 6, false, 4},
        {"cleared", 0, true, 0},
        {"after the clear", 1, false, 1},
    };
    for (const auto& step : steps) {
        if (step.clear)
            log.clear();
        record(log, step.frames);
        model.update();
        EXPECT_EQ(model.rowCount(), step.rows) << step.what;
        EXPECT_EQ(mirror.rowCount(), step.rows) << step.what;
        if (step.rows > 0) {
            EXPECT_EQ(lastAddress(), QStringLiteral("%1 / 2").arg(address)) << step.what;
        }
    }
    record(other, 2);
    model.setLog(&other);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(lastAddress(), QStringLiteral("%1 / 2").arg(address));
    model.setLog(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
    model.update();
    EXPECT_EQ(filtered.rowCount(), 0);
}

TEST_F(TrafficWindowTest, ServiceCommandFollowsTheActiveWindow) {
    auto main = makeMainWindow();
    SchemaWindow* first = main->openSchema(folder.writeSchema(QStringLiteral("a.xml"), 2, 4));
    SchemaWindow* second = main->openSchema(folder.writeSchema(QStringLiteral("b.xml"), 2, 4));
    ASSERT_TRUE(first && second);
    // Activated explicitly, so the test does not depend on which window opening left active.
    main->mdiArea()->setActiveSubWindow(first->subWindow());
    ASSERT_TRUE(main->showTrafficLogAction->isEnabled());
    EXPECT_EQ(main->showTrafficLogAction->text(), "Журнал обмена");
    main->showTrafficLogAction->trigger();
    TrafficWindow* window = main->trafficWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->log(), first->link()->traffic());
    main->mdiArea()->setActiveSubWindow(second->subWindow());
    // The traffic window is the same object as before; only its log changes with the active schema
    // window.
    EXPECT_EQ(window->log(), second->link()->traffic());
    window->close();
}

} // namespace
