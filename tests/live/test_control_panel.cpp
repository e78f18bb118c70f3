#include "live/control_panel.h"

#include "live/reference_track_bar.h"
#include "live/two_position_switch.h"
#include "message_recorder.h"
#include "support/live_link.h"

#include "core/number_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

const double rpmPerRadS = 30.0 / M_PI;

class ControlPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(live.start(&error)) << error.toStdString();
        // The delivered VIC template: speed reference in "об/мин".
        ASSERT_NEAR(live.link.editor->referenceState().factor, rpmPerRadS, 1e-9);
        panel = std::make_unique<ControlPanel>(live.engine(), live.link.editor.get(), nullptr);
        panel->setBeep([this] { ++beeps; });
        panel->setOnline(true);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        step0 = live.address(QStringLiteral("Step0Nr"));
        ASSERT_GE(step0, 0);
    }

    // Types into the reference edit and takes the input with Enter.
    void type(const QString& text) {
        QLineEdit* edit = panel->referenceEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // The point of the track bar's groove where its handle's centre sits at a position.
    QPoint trackPoint(int position) const {
        ReferenceTrackBar* bar = panel->trackBar();
        QStyleOptionSlider opt;
        opt.initFrom(bar);
        opt.orientation = bar->orientation();
        opt.minimum = bar->minimum();
        opt.maximum = bar->maximum();
        opt.sliderPosition = bar->sliderPosition();
        opt.sliderValue = bar->value();
        opt.upsideDown = bar->invertedAppearance() ? false : true;
        const QRect groove =
            bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, bar);
        const QRect handle =
            bar->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, bar);
        const int span = groove.height() - handle.height();
        const int y = groove.top() + handle.height() / 2 +
                      QStyle::sliderPositionFromValue(bar->minimum(), bar->maximum(), position,
                                                      span, opt.upsideDown);
        return {handle.center().x(), y};
    }

    QVector<WriteLog::Write> referenceWrites() const { return live.log->registerWritesAt(step0); }

    LiveLink live;
    MessageRecorder recorder;
    std::unique_ptr<ControlPanel> panel;
    int beeps = 0;
    int step0 = -1;
};

TEST_F(ControlPanelTest, DirectNegatesTheTypedReferenceInRadiansPerSecond) {
    QTest::mouseClick(panel->directSwitch(), Qt::LeftButton);
    EXPECT_TRUE(live.engine()->driveState().direct());
    ASSERT_TRUE(waitUntil([&] { return live.link.sim->get(QStringLiteral("Direct")) == 1; }, 5000));
    ASSERT_TRUE(live.settle());

    type(QStringLiteral("1000"));
    ASSERT_TRUE(waitUntil([&] { return !referenceWrites().isEmpty(); }, 5000));
    ASSERT_TRUE(live.settle());
    const QVector<WriteLog::Write> writes = referenceWrites();
    ASSERT_EQ(writes.size(), 1);
    ASSERT_EQ(writes[0].words.size(), 2); // the 16.16 pair in one request
    EXPECT_NEAR(live.decodePair(QStringLiteral("Step0Nr"), writes[0].words), -104.72, 0.005);
    EXPECT_NEAR(live.simPair(QStringLiteral("Step0Nr")), -104.72, 0.005);
    EXPECT_EQ(panel->referenceEdit()->text(), QStringLiteral("1000"));
    EXPECT_EQ(panel->trackBar()->value(), -1000);
    EXPECT_EQ(beeps, 0);
}

TEST_F(ControlPanelTest, DraggingSendsOnceOnRelease) {
    ReferenceTrackBar* bar = panel->trackBar();
    ASSERT_EQ(bar->value(), 0);
    ASSERT_LE(bar->minimum(), -500);
    const int before = referenceWrites().size();

    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, trackPoint(0));
    ASSERT_TRUE(bar->isSliderDown());
    for (int p : {-100, -250, -400, -500}) {
        QMouseEvent move(QEvent::MouseMove, trackPoint(p), bar->mapToGlobal(trackPoint(p)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    // Moved to about -500 (the pixel grid may round a little); nothing sent while held.
    EXPECT_NEAR(bar->value(), -500, 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(referenceWrites().size(), before);
    EXPECT_EQ(panel->referenceEdit()->text(), ControlPanel::formatReference(-bar->value()));

    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, trackPoint(-500));
    const double shown = -bar->value();
    ASSERT_TRUE(waitUntil([&] { return referenceWrites().size() > before; }, 5000));
    ASSERT_TRUE(live.settle());
    const QVector<WriteLog::Write> writes = referenceWrites();
    ASSERT_EQ(writes.size(), before + 1);
    EXPECT_NEAR(live.decodePair(QStringLiteral("Step0Nr"), writes.last().words), shown / rpmPerRadS,
                0.001);
    EXPECT_DOUBLE_EQ(panel->referenceValue(), shown);
    // The highlight runs from 0 up to the handle.
    EXPECT_FALSE(bar->highlightRect().isEmpty());
    EXPECT_LT(bar->highlightRect().top(), trackPoint(0).y());
}

TEST_F(ControlPanelTest, KeyOnTrackBarSendsAtOnce) {
    ReferenceTrackBar* bar = panel->trackBar();
    bar->setFocus();
    const int before = referenceWrites().size();
    QTest::keyClick(bar, Qt::Key_PageUp);
    ASSERT_NE(bar->value(), 0);
    EXPECT_DOUBLE_EQ(panel->referenceValue(), -bar->value());
    ASSERT_TRUE(waitUntil([&] { return referenceWrites().size() > before; }, 5000));
    ASSERT_TRUE(live.settle());
    EXPECT_NEAR(live.simPair(QStringLiteral("Step0Nr")), -bar->value() / rpmPerRadS, 0.001);
}

TEST_F(ControlPanelTest, OutOfBoundsInputBeepsAndTakesTheLimit) {
    // The reference maximum follows the active set's maximum speed.
    ASSERT_TRUE(live.link.editor->commitValue(TreeKind::Main, QStringLiteral("Nrmax1"),
                                              CommitFrom::Program, QStringLiteral("3000")));
    ASSERT_DOUBLE_EQ(panel->maximum(), 3000.0);
    ASSERT_DOUBLE_EQ(panel->minimum(), -3000.0);
    ASSERT_TRUE(live.settle());

    struct Case {
        const char* typed;
        const char* shown;
        int beeps;
    } cases[] = {
        {"5000", "3000", 1},
        {"-7000", "-3000", 1},
        {"2999,5", "2999,5", 0},
        {"12.25", "12,25", 0},
    };
    for (const Case& c : cases) {
        beeps = 0;
        recorder.clear();
        const int before = referenceWrites().size();
        type(QString::fromUtf8(c.typed));
        // The locale's decimal separator: compare numbers, not characters.
        EXPECT_DOUBLE_EQ(NumberText::toNumber(panel->referenceEdit()->text()),
                         NumberText::toNumber(QString::fromUtf8(c.shown)))
            << c.typed;
        EXPECT_EQ(beeps, c.beeps) << c.typed;
        EXPECT_TRUE(recorder.entries.isEmpty()) << c.typed;
        ASSERT_TRUE(waitUntil([&] { return referenceWrites().size() > before; }, 5000)) << c.typed;
        ASSERT_TRUE(live.settle());
        EXPECT_NEAR(live.simPair(QStringLiteral("Step0Nr")),
                    NumberText::toNumber(QString::fromUtf8(c.shown)) / rpmPerRadS, 0.001)
            << c.typed;
    }
}

// The switches write their bits and set the drive state; a state learnt elsewhere (the
// status line) shows on the switches without writing anything.
TEST_F(ControlPanelTest, SwitchesWriteBitsAndFollowTheDriveState) {
    struct Case {
        TwoPositionSwitch* ControlPanel::*widget;
        const char* bit;
        bool (DriveState::*state)() const;
    } cases[] = {
        {nullptr, "BlcOff", &DriveState::driveUnblocked},
        {nullptr, "Enable", &DriveState::referenceEnabled},
        {nullptr, "Direct", &DriveState::direct},
    };
    TwoPositionSwitch* switches[] = {panel->blcOffSwitch(), panel->enableSwitch(),
                                     panel->directSwitch()};
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        TwoPositionSwitch* sw = switches[i];
        const QString bit = QString::fromLatin1(c.bit);
        const int address = live.address(bit);
        for (int on : {1, 0}) {
            const int before = live.log->coilWritesAt(address).size();
            QTest::mouseClick(sw, Qt::LeftButton);
            EXPECT_EQ(sw->isOn(), on == 1) << c.bit;
            EXPECT_EQ((live.engine()->driveState().*(c.state))(), on == 1) << c.bit;
            ASSERT_TRUE(waitUntil([&] { return live.link.sim->get(bit) == on; }, 5000)) << c.bit;
            ASSERT_TRUE(live.settle());
            const auto writes = live.log->coilWritesAt(address);
            ASSERT_EQ(writes.size(), before + 1) << c.bit;
            EXPECT_EQ(writes.last().words.value(0), on) << c.bit;
        }
    }
    const int frames = live.log->framesOut;
    live.engine()->driveState().setDriveUnblocked(true);
    live.engine()->driveState().setReferenceEnabled(true);
    EXPECT_TRUE(panel->blcOffSwitch()->isOn());
    EXPECT_TRUE(panel->enableSwitch()->isOn());
    EXPECT_FALSE(panel->directSwitch()->isOn());
    QCoreApplication::processEvents();
    EXPECT_EQ(live.log->framesOut, frames);
}

TEST_F(ControlPanelTest, ResetButtonClearsATripInTheDrive) {
    live.link.sim->ok(QStringLiteral("trip 4"));
    ASSERT_NE(live.link.sim->get(QStringLiteral("Status4")), 0);
    QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return live.link.sim->get(QStringLiteral("Status4")) == 0; }, 5000));
    const auto writes = live.log->coilWritesAt(live.address(QStringLiteral("Reset")));
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].words.value(0), 1);
}

TEST_F(ControlPanelTest, EnabledOnlyOnlineAndUnitBoxOnlyShows) {
    EXPECT_TRUE(panel->isEnabled());
    panel->setOnline(false);
    EXPECT_FALSE(panel->isEnabled());
    panel->setOnline(true);
    QComboBox* unit = panel->unitBox();
    ASSERT_EQ(unit->count(), 7);
    EXPECT_EQ(unit->currentText(), QStringLiteral("об/мин"));
    unit->setCurrentIndex(2);
    emit unit->activated(2);
    EXPECT_EQ(unit->currentText(), QStringLiteral("об/мин"));
    EXPECT_EQ(panel->title(), QStringLiteral(" Панель управления "));
    EXPECT_EQ(panel->cyclogramChoice()->itemText(0), QStringLiteral("Циклограмма"));
    EXPECT_EQ(panel->cyclogramButton()->text(), QStringLiteral("Старт"));
}

} // namespace
