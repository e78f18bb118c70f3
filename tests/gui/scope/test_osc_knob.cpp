// The knob through its own event handlers: positions and their angles, selection by angle,
// mouse, wheel, keys, the enabled limit, the linked drop-down list, caption and picture.
#include "gui/scope/osc_knob.h"
#include "gui/scope/osc_knob_drawing.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>
#include <memory>

namespace {

QStringList positions(int n) {
    QStringList lines;
    for (int i = 0; i < n; ++i)
        lines << QStringLiteral("#v=%1 #h=set %1").arg(i);
    return lines;
}

// A knob shown in its own window, so that mouse, focus and wheel take the real path.
struct ShownKnob {
    QWidget window;
    OscKnob* knob;
    explicit ShownKnob(int n = 11) {
        window.resize(200, 120);
        knob = new OscKnob(&window);
        knob->move(10, 10);
        knob->setScaleCode(positions(n));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // A point at the given angle and radius from the knob's centre, in knob coordinates.
    QPoint at(double angle, double radius = 15) const {
        return OscKnobDrawing::polarPixel(knob->centerX(), knob->centerY(), angle, radius);
    }
};

void wheel(QWidget* w, int delta) {
    const QPointF pos(w->width() / 2.0, w->height() / 2.0);
    QWheelEvent event(pos, w->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &event);
}

QImage picture(OscKnob& knob) {
    return knob.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

int countColor(const QImage& image, const QColor& c, QRect area = QRect()) {
    if (area.isNull())
        area = image.rect();
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += QColor(image.pixel(x, y)) == c;
    return n;
}

} // namespace

TEST(OscKnobPositions, AnglesSpreadEvenlyFromStartToStop) {
    const struct {
        int n;
        int index;
        double angle;
    } cases[] = {
        {13, 0, 130.0}, {13, 1, 130.0 - 260.0 / 12},
        {13, 6, 0.0},   {13, 12, -130.0},
        {9, 1, 97.5},   {9, 4, 0.0},
        {9, 8, -130.0}, {11, 5, 0.0},
        {1, 0, 130.0},
    };
    for (const auto& c : cases) {
        OscKnob knob;
        knob.setScaleCode(positions(c.n));
        ASSERT_EQ(knob.positions().size(), c.n);
        EXPECT_NEAR(knob.positions()[c.index].angle, c.angle, 1e-9)
            << c.n << " positions, index " << c.index;
    }
}

TEST(OscKnobPositions, SelectByAngleTakesThePositionAtOrClockwiseOfIt) {
    const double step = 260.0 / 12;
    const struct {
        double angle;
        int index;
    } cases[] = {
        {130.0 - 2.5 * step, 3},     // halfway between 2 and 3
        {130.0 - 2 * step - 0.5, 3}, // just below position 2
        {130.0 - 2 * step, 2},
        {130.0 - 2 * step + 0.5, 2},
        {130.0 - 0.1, 1},
        {-120.0, 12}, // between the last two the nearer one
        {-115.0, 11},
        {400.0, 0}, // clamped to the scale
        {-400.0, 12},
    };
    for (const auto& c : cases) {
        OscKnob knob;
        knob.setScaleCode(positions(13));
        knob.setSelectedIndex(6);
        knob.setAngle(c.angle);
        EXPECT_EQ(knob.selectedIndex(), c.index) << "angle " << c.angle;
        EXPECT_DOUBLE_EQ(knob.angle(), knob.positions()[c.index].angle);
    }
}

TEST(OscKnobPositions, OneLineKnobSelectsItsOnlyPositionAtEveryAngle) {
    ShownKnob shown(1);
    OscKnob& knob = *shown.knob;
    for (double a : {130.0, 0.0, -90.0}) {
        knob.setAngle(a);
        EXPECT_EQ(knob.selectedIndex(), 0);
        EXPECT_DOUBLE_EQ(knob.angle(), 130.0);
    }
    QTest::mouseClick(&knob, Qt::LeftButton, {}, shown.at(-60));
    EXPECT_EQ(knob.selectedIndex(), 0);
    QTest::keyClick(&knob, Qt::Key_End);
    EXPECT_EQ(knob.selectedIndex(), 0);
}

TEST(OscKnobMouse, DraggingSelectsByThePointersAngle) {
    ShownKnob shown(13);
    OscKnob& knob = *shown.knob;
    QSignalSpy changed(&knob, &OscKnob::changed);
    const double halfway23 = 130.0 - 2.5 * 260.0 / 12;
    QTest::mousePress(&knob, Qt::LeftButton, {}, shown.at(halfway23));
    EXPECT_TRUE(knob.isDragging());
    EXPECT_TRUE(knob.hasFocus());
    EXPECT_EQ(knob.selectedIndex(), 3);
    // Every movement while dragging reports a change, even on the same position.
    QTest::mouseMove(&knob, shown.at(halfway23 + 2));
    QTest::mouseMove(&knob, shown.at(halfway23 + 4));
    EXPECT_EQ(knob.selectedIndex(), 3);
    EXPECT_EQ(changed.count(), 3);
    QTest::mouseMove(&knob, shown.at(0, 20));
    EXPECT_EQ(knob.selectedIndex(), 6);
    QTest::mouseRelease(&knob, Qt::LeftButton, {}, shown.at(0, 20));
    EXPECT_FALSE(knob.isDragging());
    // Without a button held the pointer selects nothing.
    QTest::mouseMove(&knob, shown.at(100));
    EXPECT_EQ(knob.selectedIndex(), 6);
}

TEST(OscKnobMouse, StraightBelowTheCentreSelectsTheFirstPosition) {
    ShownKnob shown(13);
    OscKnob& knob = *shown.knob;
    knob.setSelectedIndex(8);
    QTest::mouseClick(&knob, Qt::LeftButton, {}, QPoint(knob.centerX(), knob.centerY() + 15));
    EXPECT_EQ(knob.selectedIndex(), 0);
    // A scale reaching further clockwise takes its end instead.
    knob.setAngleStopScale(-150);
    knob.setSelectedIndex(5);
    QTest::mouseClick(&knob, Qt::LeftButton, {}, QPoint(knob.centerX(), knob.centerY() + 15));
    EXPECT_EQ(knob.selectedIndex(), 12);
    // Just right of straight below is clockwise of the scale's end.
    knob.setAngleStopScale(-130);
    knob.setSelectedIndex(5);
    QTest::mouseClick(&knob, Qt::LeftButton, {}, QPoint(knob.centerX() + 3, knob.centerY() + 15));
    EXPECT_EQ(knob.selectedIndex(), 12);
}

TEST(OscKnobMouse, ClickOnTheCaptionFocusesTheKnob) {
    ShownKnob shown;
    QLineEdit* other = new QLineEdit(&shown.window);
    other->move(120, 80);
    other->show();
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }, 1000));
    OscKnobLabel* caption = shown.knob->caption();
    ASSERT_EQ(caption->objectName(), QStringLiteral("OscKnobLabel"));
    QTest::mouseClick(caption, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_TRUE(shown.knob->hasFocus());
}

TEST(OscKnobKeys, KeysStepHomeAndEnd) {
    const struct {
        Qt::Key key;
        int index;
    } cases[] = {
        {Qt::Key_PageDown, 4}, {Qt::Key_Left, 4},  {Qt::Key_Down, 4}, {Qt::Key_PageUp, 6},
        {Qt::Key_Up, 6},       {Qt::Key_Right, 6}, {Qt::Key_Home, 0}, {Qt::Key_End, 10},
    };
    for (const auto& c : cases) {
        OscKnob knob;
        knob.setSelectedIndex(5);
        QSignalSpy changed(&knob, &OscKnob::changed);
        QTest::keyClick(&knob, c.key);
        EXPECT_EQ(knob.selectedIndex(), c.index) << "key " << c.key;
        EXPECT_DOUBLE_EQ(knob.angle(), knob.curAngle());
        EXPECT_EQ(changed.count(), 1);
    }
    // At an end the index stays and nothing is reported.
    OscKnob knob;
    QSignalSpy changed(&knob, &OscKnob::changed);
    QTest::keyClick(&knob, Qt::Key_Down);
    QTest::keyClick(&knob, Qt::Key_Home);
    EXPECT_EQ(knob.selectedIndex(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST(OscKnobKeys, WheelMovesByNotches) {
    const struct {
        int start;
        int delta;
        int index;
    } cases[] = {
        {5, 120, 6}, {5, -120, 4}, {5, 240, 7}, {5, 50, 5}, {5, 70, 6}, {9, 600, 10}, {1, -360, 0},
    };
    for (const auto& c : cases) {
        OscKnob knob;
        knob.setSelectedIndex(c.start);
        wheel(&knob, c.delta);
        EXPECT_EQ(knob.selectedIndex(), c.index) << c.start << " by " << c.delta;
    }
}

TEST(OscKnobLimit, IndexMaxEnableKeepsLaterPositionsOutOfReach) {
    ShownKnob shown(11);
    OscKnob& knob = *shown.knob;
    QComboBox* box = new QComboBox(&shown.window);
    box->move(100, 10);
    knob.setComboBoxSelect(box);
    knob.setIndexMaxEnable(5);
    ASSERT_EQ(knob.indexMaxEnable(), 5);

    const double angle8 = knob.positions()[8].angle;
    QTest::mouseClick(&knob, Qt::LeftButton, {}, shown.at(angle8));
    EXPECT_EQ(knob.selectedIndex(), 4) << "mouse";

    knob.setSelectedIndex(2);
    wheel(&knob, 1200);
    EXPECT_EQ(knob.selectedIndex(), 4) << "wheel";

    knob.setSelectedIndex(1);
    QTest::keyClick(&knob, Qt::Key_End);
    EXPECT_EQ(knob.selectedIndex(), 4) << "End";
    QTest::keyClick(&knob, Qt::Key_Up);
    EXPECT_EQ(knob.selectedIndex(), 4) << "Up";

    knob.setSelectedIndex(0);
    QSignalSpy changed(&knob, &OscKnob::changed);
    emit box->activated(7);
    EXPECT_EQ(knob.selectedIndex(), 4) << "list";
    EXPECT_EQ(box->currentIndex(), 4);
    EXPECT_EQ(changed.count(), 1);

    // setSelectedIndex itself is not limited.
    knob.setSelectedIndex(9);
    EXPECT_EQ(knob.selectedIndex(), 9);
    // Setting the limit again pulls a selection beyond it back.
    knob.setIndexMaxEnable(3);
    EXPECT_EQ(knob.selectedIndex(), 2);
}

TEST(OscKnobLimit, LimitOutsideThePositionsMeansAllEnabled) {
    const struct {
        int value;
        int stored;
    } cases[] = {{0, -1}, {11, -1}, {12, -1}, {-7, -1}, {1, 1}, {5, 5}, {10, 10}};
    for (const auto& c : cases) {
        OscKnob knob; // eleven positions
        knob.setIndexMaxEnable(4);
        knob.setIndexMaxEnable(c.value);
        EXPECT_EQ(knob.indexMaxEnable(), c.stored) << c.value;
    }
}

TEST(OscKnobLimit, DisabledPositionsHaveGreyMarks) {
    const QColor grey(0xA0, 0xA0, 0xA4);
    OscKnob knob;
    // Even positions are long black marks; read each one where it starts.
    auto markPixel = [&](int index) {
        const QPoint p = OscKnobDrawing::polarPixel(knob.centerX(), knob.centerY(),
                                                    knob.positions()[index].angle, knob.rScaleIn());
        return QColor(knob.background().pixel(p));
    };
    EXPECT_EQ(markPixel(4), QColor(Qt::black));
    EXPECT_EQ(markPixel(6), QColor(Qt::black));
    knob.setIndexMaxEnable(5);
    EXPECT_EQ(markPixel(4), QColor(Qt::black));
    EXPECT_EQ(markPixel(6), grey);
    EXPECT_EQ(markPixel(10), grey);
    knob.setIndexMaxEnable(0);
    EXPECT_EQ(markPixel(6), QColor(Qt::black));
}

TEST(OscKnobSelection, SelectedIndexIgnoresOutOfRangeAndUnchanged) {
    OscKnob knob;
    QSignalSpy changed(&knob, &OscKnob::changed);
    for (int v : {-1, 11, 0})
        knob.setSelectedIndex(v);
    EXPECT_EQ(knob.selectedIndex(), 0);
    EXPECT_EQ(changed.count(), 0);
    knob.setSelectedIndex(7);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_DOUBLE_EQ(knob.angle(), 130.0 - 7 * 26.0);
    EXPECT_DOUBLE_EQ(knob.curValue(), 7);
    EXPECT_EQ(knob.curHint(), QStringLiteral("set 7"));
    EXPECT_EQ(knob.toolTip(), QStringLiteral("set 7"));
}

TEST(OscKnobSelection, ScaleCodeChangeSelectsAgainByAngle) {
    OscKnob knob;
    knob.setSelectedIndex(5); // straight up
    knob.setScaleCode(positions(3));
    EXPECT_EQ(knob.selectedIndex(), 1);
    EXPECT_DOUBLE_EQ(knob.angle(), 0.0);
    knob.setScaleCode({});
    EXPECT_TRUE(knob.positions().isEmpty());
    QTest::keyClick(&knob, Qt::Key_End); // nothing to select, nothing to crash
    EXPECT_DOUBLE_EQ(knob.curValueReal(), 0.0);
}

TEST(OscKnobList, LinkedListMirrorsTheKnob) {
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    QWidget window;
    auto* knob = new OscKnob(&window);
    auto* box = new QComboBox(&window);
    knob->setScaleCode({QStringLiteral("#v=0,1 #d=с"), QStringLiteral("#v=0.5 #d=с"),
                        QStringLiteral("#v=2 #e=3 #d= В")});
    knob->setComboBoxSelect(box);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->itemText(0), QStringLiteral("0,1с"));
    EXPECT_EQ(box->itemText(1), QStringLiteral("0,5с"));
    EXPECT_EQ(box->itemText(2), QStringLiteral("2В"));
    EXPECT_FALSE(box->isEditable());
    EXPECT_DOUBLE_EQ(knob->positions()[2].realValue, 2000.0);

    knob->setSelectedIndex(2);
    EXPECT_EQ(box->currentIndex(), 2);
    QSignalSpy changed(knob, &OscKnob::changed);
    emit box->activated(1);
    EXPECT_EQ(knob->selectedIndex(), 1);
    EXPECT_DOUBLE_EQ(knob->angle(), 0.0);
    EXPECT_EQ(changed.count(), 1);

    knob->setEnabled(false);
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(knob->caption()->isEnabled());
    knob->setEnabled(true);
    EXPECT_TRUE(box->isEnabled());
    window.show();
    knob->hide();
    EXPECT_TRUE(box->isHidden());
    knob->show();
    EXPECT_FALSE(box->isHidden());

    // A destroyed list is forgotten.
    delete box;
    EXPECT_EQ(knob->comboBoxSelect(), nullptr);
    knob->setSelectedIndex(0);
    knob->setScaleCode(positions(4));
    EXPECT_EQ(knob->positions().size(), 4);
}

TEST(OscKnobCaption, CaptionShowsValueAndDimensionCentred) {
    OscKnob knob;
    knob.setScaleCode({QStringLiteral("#v=5  #h=set ±5mV  #e=-3 #d= mV #s #p")});
    OscKnobLabel* caption = knob.caption();
    EXPECT_EQ(caption->text(), QStringLiteral("5mV"));
    EXPECT_EQ(knob.curHint(), QStringLiteral("set ±5mV"));
    EXPECT_EQ(caption->toolTip(), QStringLiteral("set ±5mV"));
    const int w = caption->fontMetrics().horizontalAdvance(QStringLiteral("5mV")) + 1;
    EXPECT_EQ(caption->width(), w);
    EXPECT_EQ(caption->x(), knob.centerX() - w / 2 + 1);
    EXPECT_EQ(caption->y(), knob.centerY() - caption->height() / 2);
    EXPECT_EQ(caption->font().pointSize(), 7);

    knob.setCaptionDimHide(true);
    EXPECT_EQ(caption->text(), QStringLiteral("5"));
    // Without centring the caption stays where it is when the knob moves its centre.
    knob.setCaptionAutoCenter(false);
    const QPoint before = caption->pos();
    knob.setCenterX(60);
    EXPECT_EQ(caption->pos(), before);
    knob.setCaptionAutoCenter(true);
    EXPECT_EQ(caption->x(), 60 - caption->width() / 2 + 1);
}

TEST(OscKnobPicture, PointerRingAndShadedBody) {
    ShownKnob shown;
    OscKnob& knob = *shown.knob;
    // The pointer of position 0 at 130 degrees, its tip at radius 17.
    const QPoint inside = OscKnobDrawing::polarPixel(knob.centerX(), knob.centerY(), 130, 15);
    QImage image = picture(knob);
    EXPECT_EQ(QColor(image.pixel(inside)), QColor(Qt::red));
    const QRect tipArea(inside - QPoint(4, 4), QSize(9, 9));
    EXPECT_GT(countColor(image, Qt::red, tipArea), 6);

    const QPoint ring(knob.centerX() + knob.rCirDown(), knob.centerY());
    // The ring is marked while hovered or focused, else drawn in the background colour.
    knob.clearFocus();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&knob, &leave);
    ASSERT_FALSE(knob.hasFocus());
    image = picture(knob);
    EXPECT_EQ(QColor(image.pixel(ring)), knob.color());
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), knob.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&knob, &enter);
    EXPECT_EQ(QColor(picture(knob).pixel(ring)), knob.colorSelect());
    QApplication::sendEvent(&knob, &leave);
    EXPECT_EQ(QColor(picture(knob).pixel(ring)), knob.color());
    knob.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return knob.hasFocus(); }, 1000));
    image = picture(knob);
    EXPECT_EQ(QColor(image.pixel(ring)), knob.colorSelect());

    // Outer disc shaded from light upper left to dark lower right, the inner disc plain.
    auto grey = [&](double angle, double radius) {
        return QColor(image.pixel(OscKnobDrawing::polarPixel(knob.centerX(), knob.centerY(), angle,
                                                             radius)))
            .red();
    };
    EXPECT_GE(grey(45, 18), 225);
    EXPECT_LE(grey(225, 18), 142);
    EXPECT_NEAR(grey(135, 16), (0xEB + 0x84) / 2.0, 4);
    EXPECT_LT(grey(225, 16), grey(270, 16));
    EXPECT_EQ(QColor(image.pixel(knob.centerX() + 5, knob.centerY() - 8)), knob.color1CirUp());

    // A disabled knob hides its pointer.
    knob.setEnabled(false);
    image = picture(knob);
    EXPECT_EQ(countColor(image, Qt::red, tipArea), 0);
}

TEST(OscKnobPicture, LabelsFollowTheirTags) {
    OscKnob knob;
    knob.resize(200, 200); // room for the largest label
    knob.setCenterX(100);
    knob.setCenterY(100);
    auto background = [&](const char* line) {
        knob.setScaleCode({QString::fromUtf8(line)});
        return knob.background();
    };
    // Labels are smoothed, so they are found as pixels that differ from the bare mark.
    auto differing = [](const QImage& a, const QImage& b) {
        int n = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                n += a.pixel(x, y) != b.pixel(x, y);
        return n;
    };
    const QImage markOnly = background("#v=88 #p");
    const int upright = differing(background("#v=88"), markOnly);
    EXPECT_GT(upright, 20);
    EXPECT_GT(differing(background("#v=88 #f=+6"), markOnly), upright);
    EXPECT_LT(differing(background("#v=88 #f=7"), markOnly), upright);
    EXPECT_NE(background("#v=88 #x=3"), background("#v=88"));
    // A label turned along its mark lands elsewhere than the upright one.
    EXPECT_GT(differing(background("#v=88 #r"), background("#v=88")), 20);
    // A short mark and its label take the short-mark colour.
    knob.setColorScaleSm(QColor(0, 0, 200));
    const QImage shortMark = background("#v=88 #s");
    int bluish = 0, dark = 0;
    for (int y = 0; y < shortMark.height(); ++y) {
        for (int x = 0; x < shortMark.width(); ++x) {
            const QColor c(shortMark.pixel(x, y));
            bluish += c.blue() > c.red() + 60;
            dark += c.blue() < 60 && c.red() < 60;
        }
    }
    EXPECT_GT(bluish, 15);
    EXPECT_EQ(dark, 0);
}

TEST(OscKnobDefaults, CreatedWithItsDefaults) {
    OscKnob knob;
    EXPECT_EQ(knob.size(), QSize(90, 60));
    EXPECT_EQ(knob.centerX(), 45);
    EXPECT_EQ(knob.centerY(), 35);
    EXPECT_EQ(knob.rCirDown(), 20);
    EXPECT_EQ(knob.rScaleOut(), 26);
    EXPECT_EQ(knob.indexMaxEnable(), -1);
    EXPECT_EQ(knob.selectedIndex(), 0);
    EXPECT_DOUBLE_EQ(knob.angle(), 130.0);
    EXPECT_EQ(knob.scaleCode().size(), 11);
    EXPECT_EQ(knob.scaleCode().at(4), QStringLiteral("#v=4  #h=set 4  #y=+6 #x=-1"));
    EXPECT_EQ(knob.colorSelect(), QColor(0xE8, 0xE8, 0xE8));
    EXPECT_EQ(knob.scaleFont().family(), QStringLiteral("Arial"));
    EXPECT_EQ(knob.scaleFont().pointSize(), 12);
    EXPECT_EQ(knob.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    EXPECT_EQ(knob.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(knob.caption()->text(), QStringLiteral("0"));
}

TEST(OscKnobPicture, GradientDiscStepsAlongItsDiameter) {
    // Black at the rim point at 90 degrees (the left), white at the right, 40 steps between.
    QImage image(41, 41, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    OscKnobDrawing::gradientDisc(image, 20, 20, 20, Qt::black, Qt::white, 90);
    auto level = [&](int x, int y) { return QColor(image.pixel(x, y)).red(); };
    EXPECT_EQ(level(0, 20), 0);
    EXPECT_EQ(level(40, 20), 255);
    EXPECT_EQ(level(20, 20), 128); // step 20 of 40: 127.5 rounded
    EXPECT_EQ(level(10, 20), 64);  // step 10: 63.75
    for (int x = 2; x <= 38; x += 6) {
        EXPECT_EQ(level(x, 14), level(x, 26)) << "constant across the diameter at x=" << x;
        EXPECT_LT(level(x, 20), level(x + 1, 20));
    }
    // Outside the disc nothing changes.
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(40, 40)), QColor(0, 0, 255));
}

TEST(OscKnobMouse, HoverLastsWhileDraggingAndEndsOnReleaseOutside) {
    ShownKnob shown(13);
    OscKnob& knob = *shown.knob;
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), knob.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&knob, &enter);
    QTest::mousePress(&knob, Qt::LeftButton, {}, shown.at(0));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&knob, &leave);
    EXPECT_TRUE(knob.isHovered()) << "still dragging";
    // Released left of the knob, outside the control: the drag ends there.
    const QPoint outside(-20, knob.centerY());
    QTest::mouseRelease(&knob, Qt::LeftButton, {}, outside);
    EXPECT_FALSE(knob.isDragging());
    EXPECT_FALSE(knob.isHovered());
    EXPECT_EQ(knob.selectedIndex(), 2); // 90 degrees lies between positions 1 and 2
}
