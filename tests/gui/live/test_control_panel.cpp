// The lambdas here record into locals of the test while it waits on them; clazy cannot tell
// that the wait ends inside the test.
// clazy:excludeall=lambda-in-connect

#include "gui/live/control_panel.h"

#include "gui/live/live_monitors.h"
#include "gui/live/reference_track_bar.h"
#include "gui/live/two_position_switch.h"
#include "live/cyclogram.h"
#include "live/status_line.h"
#include "message_recorder.h"
#include "modbus/modbus_master.h"
#include "support/live_link.h"

#include "core/number_text.h"
#include "params/diagram_tree_refresh.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <cmath>
#include <functional>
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
        // As the window builds it, on the workspace's cyclogram.
        cyclogram = live.link.cyclogram;
        panel = std::make_unique<ControlPanel>(live.engine(), live.link.editor, cyclogram);
        panel->setBeep([this] { ++beeps; });
        panel->setOnline(true);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        // Focus moves between the edit and the track bar only in an active window.
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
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
    double lastSent() const {
        return live.decodePair(QStringLiteral("Step0Nr"), referenceWrites().constLast().words);
    }
    // The number the reference edit shows (compared as a number: the locale's separator).
    double shown() const { return NumberText::toNumber(panel->referenceEdit()->text()); }
    double stored() const { return live.link.doc.number(QStringLiteral("Step0Nr")); }

    // The drive's reference as if set on the drive itself, in rad/s (a whole number).
    void driveHolds(int radS) {
        live.link.sim->set(QStringLiteral("Step0Nr"), radS);
        live.link.sim->set(QStringLiteral("Step0Nr_fr"), 0);
        ASSERT_NEAR(live.simPair(QStringLiteral("Step0Nr")), radS, 1e-9);
    }

    // A typed reference that reached the drive.
    void typeAndSend(const QString& text) {
        const int before = referenceWrites().size();
        type(text);
        ASSERT_TRUE(waitUntil([&] { return referenceWrites().size() > before; }, 5000))
            << text.toStdString();
        ASSERT_TRUE(live.settle());
    }

    QTemporaryDir dir;
    LiveLink live;
    MessageRecorder recorder;
    Cyclogram* cyclogram = nullptr;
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
    EXPECT_EQ(panel->trackBar()->value(), 1000);
    EXPECT_EQ(beeps, 0);

    // Switching "DIRECT" off writes its bit only: the drive's reference is shown as it stands.
    QTest::mouseClick(panel->directSwitch(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return live.link.sim->get(QStringLiteral("Direct")) == 0; }, 5000));
    ASSERT_TRUE(live.settle());
    EXPECT_EQ(referenceWrites().size(), 1);
    EXPECT_EQ(panel->referenceEdit()->text(), QStringLiteral("-1000"));
    EXPECT_EQ(panel->trackBar()->value(), -1000);
}

TEST_F(ControlPanelTest, DraggingUpSendsOnePositiveReferenceOnRelease) {
    ReferenceTrackBar* bar = panel->trackBar();
    ASSERT_EQ(bar->value(), 0);
    ASSERT_GE(bar->maximum(), 500);
    // Upwards on the screen.
    ASSERT_LT(trackPoint(500).y(), trackPoint(0).y());
    const int before = referenceWrites().size();

    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, trackPoint(0));
    ASSERT_TRUE(bar->isSliderDown());
    for (int p : {100, 250, 400, 500}) {
        QMouseEvent move(QEvent::MouseMove, trackPoint(p), bar->mapToGlobal(trackPoint(p)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &move);
    }
    // Moved to about 500 (the pixel grid may round a little); nothing sent while held.
    EXPECT_NEAR(bar->value(), 500, 10);
    QCoreApplication::processEvents();
    EXPECT_EQ(referenceWrites().size(), before);
    EXPECT_EQ(panel->referenceEdit()->text(), ControlPanel::formatReference(bar->value()));

    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, trackPoint(500));
    const double dragged = bar->value();
    ASSERT_TRUE(waitUntil([&] { return referenceWrites().size() > before; }, 5000));
    ASSERT_TRUE(live.settle());
    ASSERT_EQ(referenceWrites().size(), before + 1);
    EXPECT_NEAR(lastSent(), dragged / rpmPerRadS, 0.001);
    // As the drive holds it: its fixed-point value read back.
    EXPECT_NEAR(panel->referenceValue(), dragged, 0.005);
    // The highlight runs from 0 up to the handle.
    EXPECT_FALSE(bar->highlightRect().isEmpty());
    EXPECT_LT(bar->highlightRect().top(), trackPoint(0).y());

    // Taking the handle and letting it go where it was gives no reference.
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, trackPoint(bar->value()));
    ASSERT_TRUE(bar->isSliderDown());
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, trackPoint(bar->value()));
    QCoreApplication::processEvents();
    ASSERT_TRUE(live.settle());
    EXPECT_EQ(referenceWrites().size(), before + 1);
}

// Up on the bar, by key or wheel, is a larger reference, sent once the steps settle: one
// write for a burst of steps, not one per auto-repeat.
TEST_F(ControlPanelTest, UpOnTheTrackBarSendsOnePositiveReference) {
    ReferenceTrackBar* bar = panel->trackBar();
    const auto key = [bar](QEvent::Type type, bool autoRepeat) {
        QKeyEvent e(type, Qt::Key_Up, Qt::NoModifier, QString(), autoRepeat);
        QApplication::sendEvent(bar, &e);
    };
    struct Case {
        const char* what;
        std::function<void()> act;
        int steps; // expected position in single steps; 0: just above 0
    } cases[] = {
        {"Up", [bar] { QTest::keyClick(bar, Qt::Key_Up); }, 1},
        {"PageUp", [bar] { QTest::keyClick(bar, Qt::Key_PageUp); }, bar->pageStep()},
        {"wheel up",
         [bar] {
             const QPointF at = bar->rect().center();
             QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                               Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(bar, &wheel);
         },
         0},
        // A held key, longer than the steps take to settle: the repeats come faster than
        // that (well apart from the settle time, so that a busy machine does not split the
        // burst), a release ends them.
        {"held Up",
         [key] {
             key(QEvent::KeyPress, false);
             for (int i = 0; i < 9; ++i) {
                 QTest::qWait(ControlPanel::StepSettleMs / 15);
                 key(QEvent::KeyRelease, true);
                 key(QEvent::KeyPress, true);
             }
             key(QEvent::KeyRelease, false);
         },
         10},
    };
    ASSERT_EQ(bar->singleStep(), 1);
    for (const Case& c : cases) {
        typeAndSend(QStringLiteral("0"));
        ASSERT_EQ(bar->value(), 0) << c.what;
        bar->setFocus();
        const int before = referenceWrites().size();
        c.act();
        if (c.steps > 0)
            EXPECT_EQ(bar->value(), c.steps) << c.what;
        else
            EXPECT_GT(bar->value(), 0) << c.what;
        EXPECT_DOUBLE_EQ(panel->referenceValue(), bar->value()) << c.what;
        ASSERT_TRUE(waitUntil([&] { return referenceWrites().size() > before; }, 5000)) << c.what;
        ASSERT_TRUE(live.settle());
        EXPECT_EQ(referenceWrites().size(), before + 1) << c.what;
        EXPECT_NEAR(lastSent(), bar->value() / rpmPerRadS, 0.001) << c.what;
        EXPECT_NEAR(live.simPair(QStringLiteral("Step0Nr")), bar->value() / rpmPerRadS, 0.001)
            << c.what;
        EXPECT_LT(bar->highlightRect().top(), trackPoint(0).y()) << c.what;
    }
}

TEST_F(ControlPanelTest, TrackBarStepIsSentWhenTheBarLosesFocus) {
    ReferenceTrackBar* bar = panel->trackBar();
    bar->setFocus();
    const int before = referenceWrites().size();
    QTest::keyClick(bar, Qt::Key_PageUp);
    ASSERT_EQ(bar->value(), bar->pageStep());
    // Further steps may follow: nothing is stored yet.
    EXPECT_EQ(stored(), 0.0);
    panel->referenceEdit()->setFocus();
    EXPECT_NEAR(stored(), bar->pageStep() / rpmPerRadS, 1e-9);
    ASSERT_TRUE(waitUntil([&] { return referenceWrites().size() > before; }, 5000));
    ASSERT_TRUE(live.settle());
    EXPECT_EQ(referenceWrites().size(), before + 1);
    EXPECT_NEAR(lastSent(), bar->pageStep() / rpmPerRadS, 0.001);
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
            // The bit's result asks for the status line; the drive's answer keeps the switch
            // where the click put it.
            ASSERT_TRUE(
                waitUntil([&] { return live.link.link->master()->pendingCount() == 0; }, 5000))
                << c.bit;
            EXPECT_EQ(sw->isOn(), on == 1) << c.bit << " after the drive's answer";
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

// A status line asked for before a switch was clicked comes back with the drive's old bits; it
// must not turn the switch back while the click's own write is still on its way.
TEST_F(ControlPanelTest, AStatusAnswerOlderThanTheClickDoesNotFlipTheSwitch) {
    TwoPositionSwitch* sw = panel->enableSwitch();
    ASSERT_FALSE(sw->isOn());
    bool flippedBack = false;
    QObject::connect(&live.engine()->driveState(), &DriveState::changed, panel.get(), [&] {
        flippedBack = flippedBack || !live.engine()->driveState().referenceEnabled();
    });
    live.link.live->statusLine()->read();
    QTest::mouseClick(sw, Qt::LeftButton);
    ASSERT_TRUE(sw->isOn());
    ASSERT_TRUE(waitUntil([&] { return live.link.sim->get("Enable") == 1; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return live.link.link->master()->pendingCount() == 0; }, 5000));
    ASSERT_TRUE(live.settle());
    EXPECT_FALSE(flippedBack);
    EXPECT_TRUE(sw->isOn());
}

// "R" clears a trip. A drive cleared of its trip with ENABLE still on would start again by
// itself: ENABLE goes off first, on the wire ahead of the reset, and the motor runs again only
// when the user switches ENABLE on.
TEST_F(ControlPanelTest, ResetClearsATripAndNeverRestartsTheMotor) {
    const int enable = live.address(QStringLiteral("Enable"));
    const int reset = live.address(QStringLiteral("Reset"));
    // The motor is driven: the simulated drive's relay 1.
    const auto motorDriven = [this] {
        return live.link.sim->get(QStringLiteral("ROUT1_State")) == 1;
    };
    const auto setSwitch = [this](TwoPositionSwitch* sw, bool on) {
        if (sw->isOn() != on)
            QTest::mouseClick(sw, Qt::LeftButton);
        ASSERT_EQ(sw->isOn(), on);
    };
    struct Case {
        const char* what;
        bool enabled;
        QVector<int> bits; // the command bits written by "R", in order on the wire
    } cases[] = {
        {"ENABLE on", true, {enable, reset}},
        {"ENABLE off", false, {reset}},
    };
    typeAndSend(QStringLiteral("1200"));
    for (const Case& c : cases) {
        setSwitch(panel->blcOffSwitch(), true);
        setSwitch(panel->enableSwitch(), c.enabled);
        ASSERT_TRUE(live.settle());
        ASSERT_TRUE(waitUntil([&] { return motorDriven() == c.enabled; }, 5000)) << c.what;
        live.link.sim->ok(QStringLiteral("trip 4"));
        ASSERT_NE(live.link.sim->get(QStringLiteral("Status4")), 0);
        ASSERT_TRUE(waitUntil([&] { return !motorDriven(); }, 5000)) << c.what;
        const int before = live.log->writes.size();

        QTest::mouseClick(panel->resetButton(), Qt::LeftButton);
        EXPECT_FALSE(panel->enableSwitch()->isOn()) << c.what;
        ASSERT_TRUE(
            waitUntil([&] { return live.link.sim->get(QStringLiteral("Status4")) == 0; }, 5000))
            << c.what;
        ASSERT_TRUE(live.settle());
        ASSERT_TRUE(waitUntil([&] { return live.link.link->master()->pendingCount() == 0; }, 5000));
        QVector<int> bits;
        for (const WriteLog::Write& w : live.log->writes.mid(before)) {
            bits << w.address;
            // ENABLE written off, the reset bit set.
            EXPECT_EQ(w.words.value(0), w.address == reset ? 1 : 0) << c.what;
        }
        EXPECT_EQ(bits, c.bits) << c.what;
        EXPECT_EQ(live.link.sim->get(QStringLiteral("Enable")), 0) << c.what;
        // Some fifteen steps of the simulated drive: it stays at rest, and the switch shows
        // what the drive reports.
        EXPECT_FALSE(waitUntil(motorDriven, 300)) << c.what;
        EXPECT_FALSE(panel->enableSwitch()->isOn()) << c.what;
    }
    // Running again is the user's ENABLE.
    setSwitch(panel->enableSwitch(), true);
    EXPECT_TRUE(waitUntil(motorDriven, 5000));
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

// A receive shows the reference the drive holds and writes nothing back, whichever way
// "DIRECT" points. Once a reference was typed the drive may be running on it: the receive
// then starts with reference 0, as any bulk transfer does, and reads that 0 back.
TEST_F(ControlPanelTest, ReceiveAllShowsTheDrivesReferenceAndWritesNothing) {
    // As in the window: the receive ends with the diagram's refresh of the tree, which applies
    // the reference rules again.
    live.link.transfer->setTreeRefresh(
        [this] { DiagramTreeRefresh::refreshMainTree(*live.link.editor); });
    struct Case {
        const char* typed; // what the panel showed before; null: nothing typed
        bool direct;
        int driveRadS;
        double shown;
        bool zeroFirst;
    } cases[] = {
        {nullptr, false, 50, 50 * rpmPerRadS, false},
        {nullptr, true, 30, -30 * rpmPerRadS, false},
        {"500", true, 30, 0.0, true},
    };
    for (const Case& c : cases) {
        if (c.direct != live.engine()->driveState().direct()) {
            QTest::mouseClick(panel->directSwitch(), Qt::LeftButton);
            ASSERT_TRUE(live.settle());
        }
        if (c.typed)
            typeAndSend(QString::fromLatin1(c.typed));
        driveHolds(c.driveRadS);
        const int before = referenceWrites().size();
        ASSERT_TRUE(live.link.runTransfer([this] { live.link.transfer->receiveAll(false); }));
        ASSERT_TRUE(live.settle());
        const double held = c.zeroFirst ? 0.0 : c.driveRadS;
        ASSERT_EQ(referenceWrites().size(), before + (c.zeroFirst ? 1 : 0)) << c.driveRadS;
        if (c.zeroFirst) {
            EXPECT_EQ(lastSent(), 0.0);
        }
        EXPECT_NEAR(live.simPair(QStringLiteral("Step0Nr")), held, 1e-9);
        EXPECT_NEAR(stored(), held, 1e-9);
        EXPECT_NEAR(shown(), c.shown, 0.005) << c.driveRadS;
        EXPECT_EQ(panel->trackBar()->value(), std::lround(c.shown)) << c.driveRadS;
    }
}

// Another speed unit shows the same stored reference in that unit; nothing is sent.
TEST_F(ControlPanelTest, SpeedUnitChangeConvertsTheShownReferenceAndWritesNothing) {
    typeAndSend(QStringLiteral("1000"));
    ASSERT_NEAR(live.simPair(QStringLiteral("Step0Nr")), 104.72, 0.005);
    struct Case {
        const char* unit;
        double shown;
    } cases[] = {
        {"Гц", 16.67},
        {"рад/с", 104.72},
        {"об/мин", 1000.0},
    };
    for (const Case& c : cases) {
        const QString unit = QString::fromUtf8(c.unit);
        const int before = referenceWrites().size();
        // As the parameter tree's choice commits it.
        ASSERT_TRUE(live.link.editor->commitValue(TreeKind::Main, QStringLiteral("Units_Nr"),
                                                  CommitFrom::User, unit));
        ASSERT_TRUE(live.settle());
        EXPECT_EQ(panel->unitBox()->currentText(), unit);
        EXPECT_NEAR(shown(), c.shown, 0.005) << c.unit;
        EXPECT_EQ(panel->trackBar()->value(), std::lround(c.shown)) << c.unit;
        EXPECT_EQ(referenceWrites().size(), before) << c.unit;
        EXPECT_NEAR(live.simPair(QStringLiteral("Step0Nr")), 104.72, 0.005) << c.unit;
    }
}

// The unit box shows the reference's unit by its kind and the window's unit index, in every
// reference mode.
TEST_F(ControlPanelTest, UnitBoxFollowsTheReferenceModeAndUnits) {
    struct Case {
        const char* name;
        const char* stored;
        const char* unit;
    } cases[] = {
        {"RS_Ena1", "0", "Н·м"},    {"TR_Ena1", "1", "%"},   {"TR_In1", "1", "гр"},
        {"Units_Ar", "0", "рад"},   {"TR_Ena1", "0", "Н·м"}, {"RS_Ena1", "1", "об/мин"},
        {"Units_Nr", "2", "рад/с"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(live.link.editor->commitStoredValue(TreeKind::Main, QString::fromUtf8(c.name),
                                                        CommitFrom::User,
                                                        QString::fromUtf8(c.stored)))
            << c.name;
        ASSERT_TRUE(live.settle());
        EXPECT_EQ(panel->unitBox()->currentText(), QString::fromUtf8(c.unit))
            << c.name << "=" << c.stored;
    }
}

// Limits that shrink below the reference leave it as the drive holds it; only the user's next
// input is held to them.
TEST_F(ControlPanelTest, NarrowerLimitsKeepTheStoredReferenceUntilTheNextInput) {
    typeAndSend(QStringLiteral("1000"));
    const int before = referenceWrites().size();
    ASSERT_TRUE(live.link.editor->commitValue(TreeKind::Main, QStringLiteral("Nrmax1"),
                                              CommitFrom::Program, QStringLiteral("500")));
    ASSERT_DOUBLE_EQ(panel->maximum(), 500.0);
    ASSERT_TRUE(live.settle());
    EXPECT_EQ(referenceWrites().size(), before);
    EXPECT_NEAR(stored(), 1000 / rpmPerRadS, 1e-4);
    EXPECT_EQ(panel->referenceEdit()->text(), QStringLiteral("1000"));
    ReferenceTrackBar* bar = panel->trackBar();
    EXPECT_EQ(bar->value(), bar->maximum());

    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Down);
    ASSERT_TRUE(waitUntil([&] { return referenceWrites().size() > before; }, 5000));
    ASSERT_TRUE(live.settle());
    EXPECT_EQ(referenceWrites().size(), before + 1);
    EXPECT_NEAR(lastSent(), 499 / rpmPerRadS, 0.001);
    EXPECT_EQ(beeps, 0);
}

// Whatever else stores a reference, the panel shows it without sending it; leaving the edit
// untouched sends nothing either.
TEST_F(ControlPanelTest, ReferenceStoredElsewhereIsShownAndNotSent) {
    const QString profile = dir.filePath(QStringLiteral("one.cgm"));
    {
        QFile f(profile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("1 100 0 0\n"); // one row that ends the profile: the drive gets 0
    }
    cyclogram->setFilePath(profile);
    // Each way returns as soon as the value is in the document.
    struct Case {
        const char* what;
        std::function<void()> store;
        double radS;
        int writes; // by whoever stored it, not by the panel
    } cases[] = {
        {"read from the drive",
         [this] {
             driveHolds(20);
             ASSERT_TRUE(live.engine()->readParameter(QStringLiteral("Step0Nr")));
             ASSERT_TRUE(waitUntil([&] { return stored() == 20.0; }, 5000));
         },
         20.0, 0},
        {"committed in the parameter tree",
         [this] {
             // The tree writes its own edit.
             ASSERT_TRUE(live.link.editor->commitValue(TreeKind::Main, QStringLiteral("Step0Nr"),
                                                       CommitFrom::User, QStringLiteral("300")));
         },
         300 / rpmPerRadS, 1},
        {"end of a cyclogram",
         [this] {
             QSignalSpy running(cyclogram, &Cyclogram::runningChanged);
             QTest::mouseClick(panel->cyclogramButton(), Qt::LeftButton);
             ASSERT_TRUE(running.wait(5000));
             ASSERT_FALSE(cyclogram->isRunning());
         },
         0.0, 1},
    };
    for (const Case& c : cases) {
        const int before = referenceWrites().size();
        c.store();
        // Shown at once, not only once the drive's answer to a write is read back.
        ASSERT_NEAR(stored(), c.radS, 1e-4) << c.what;
        EXPECT_NEAR(shown(), c.radS * rpmPerRadS, 0.005) << c.what;
        EXPECT_EQ(panel->trackBar()->value(), std::lround(c.radS * rpmPerRadS)) << c.what;
        ASSERT_TRUE(live.settle());
        // Into the edit and out again without typing.
        panel->referenceEdit()->setFocus();
        panel->trackBar()->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(live.settle());
        EXPECT_EQ(referenceWrites().size(), before + c.writes) << c.what;
        EXPECT_NEAR(live.simPair(QStringLiteral("Step0Nr")), c.radS, 0.001) << c.what;
        EXPECT_NEAR(shown(), c.radS * rpmPerRadS, 0.005) << c.what;
    }
}

} // namespace
