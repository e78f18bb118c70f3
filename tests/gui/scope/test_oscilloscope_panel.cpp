// The display panel rendered into small pictures: frame and screen geometry, grid, focus
// rectangle, the trigger, beam width and brightness, XY mode, data attachment and setters.
#include "gui/scope/oscilloscope_panel.h"
#include "gui/scope/oscilloscope_traces.h"

#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

const QColor screenColor(0x36, 0x36, 0x36);
const QColor gridMarker(0, 200, 0); // distinct from every bevel shade
const QColor red(255, 0, 0);

QRgb rgb(const QColor& c) {
    return c.rgb() | 0xFF000000u;
}

bool isColor(const QImage& image, int x, int y, const QColor& c) {
    return (image.pixel(x, y) | 0xFF000000u) == rgb(c);
}

int countInColumn(const QImage& image, int x, const QColor& c) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        n += isColor(image, x, y, c);
    return n;
}

int countInRow(const QImage& image, int y, const QColor& c, int from = 0, int to = -1) {
    if (to < 0)
        to = image.width() - 1;
    int n = 0;
    for (int x = from; x <= to; ++x)
        n += isColor(image, x, y, c);
    return n;
}

// A panel of the given size; with bare = true it has no frame (G = 0) and draws neither
// axes, grid nor focus rectangle, so only traces remain on the screen colour.
void setUp(OscilloscopePanel& panel, int w, int h, bool bare) {
    panel.resize(w, h);
    panel.setColorOfGrid(gridMarker);
    if (!bare)
        return;
    panel.setOuterBevel(OscilloscopePanelBevel::None);
    panel.setInnerBevel(OscilloscopePanelBevel::None);
    panel.setBorderDepth(0);
    panel.setShowGrid(false);
    panel.setShowMainTicks(false);
    panel.setShowFocusRect(false);
}

void showChannel(OscilloscopePanel& panel, int channel, const QColor& color) {
    panel.setChannelVisible(channel, true);
    panel.setChannelColor(channel, color);
}

} // namespace

TEST(OscilloscopePanelFrame, DefaultPanelHasSixPixelBorderAroundA38PixelScreen) {
    OscilloscopePanel panel;
    ASSERT_EQ(panel.size(), QSize(50, 50));
    panel.setShowGrid(false);
    panel.setShowMainTicks(false);
    panel.setShowFocusRect(false);
    const QImage image = panel.renderPicture();
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 50; ++x) {
            const bool inScreen = x >= 6 && x < 44 && y >= 6 && y < 44;
            ASSERT_EQ(isColor(image, x, y, screenColor), inScreen) << x << "," << y;
        }
    }
    // Raised outer bevel, plain border, sunken inner bevel, read across the left and right
    // edges at mid height.
    const QColor light(0xA0, 0xA0, 0xA0), face(0x80, 0x80, 0x80), dark(0x60, 0x60, 0x60);
    const struct {
        int x;
        QColor color;
    } band[] = {{0, light},  {1, light},  {2, face},  {3, face},  {4, dark},  {5, dark},
                {44, light}, {45, light}, {46, face}, {47, face}, {48, dark}, {49, dark}};
    for (const auto& b : band)
        EXPECT_TRUE(isColor(image, b.x, 25, b.color)) << "x=" << b.x;
    // The same rule across the top and bottom.
    EXPECT_TRUE(isColor(image, 25, 0, light));
    EXPECT_TRUE(isColor(image, 25, 5, dark));
    EXPECT_TRUE(isColor(image, 25, 44, light));
    EXPECT_TRUE(isColor(image, 25, 49, dark));
}

TEST(OscilloscopePanelFrame, BevelSkinTakesLightAndDarkCopiesInTheBands) {
    OscilloscopePanel panel;
    panel.setShowGrid(false);
    panel.setShowMainTicks(false);
    panel.setShowFocusRect(false);
    QImage skin(7, 5, QImage::Format_RGB32);
    skin.fill(QColor(100, 30, 220));
    panel.setBevelSkin(skin);
    QImage screenSkin(3, 3, QImage::Format_RGB32);
    screenSkin.fill(QColor(0, 0, 90));
    panel.setSkin(screenSkin);
    for (auto mode : {OscilloscopePanelBevelMode::Tile, OscilloscopePanelBevelMode::Stretch}) {
        panel.setBevelSkinMode(mode);
        panel.setSkinMode(mode);
        const QImage image = panel.renderPicture();
        EXPECT_TRUE(isColor(image, 1, 25, QColor(164, 94, 255))); // raised: light copy
        EXPECT_TRUE(isColor(image, 3, 25, QColor(100, 30, 220))); // border: the skin itself
        EXPECT_TRUE(isColor(image, 5, 25, QColor(36, 0, 156)));   // sunken: dark copy
        EXPECT_TRUE(isColor(image, 48, 25, QColor(36, 0, 156)));  // raised, lower right
        EXPECT_TRUE(isColor(image, 6, 6, QColor(0, 0, 90)));      // screen skin
        EXPECT_TRUE(isColor(image, 43, 43, QColor(0, 0, 90)));
    }
    // An empty picture removes the skins again.
    panel.setBevelSkin(QImage());
    panel.setSkin(QImage());
    const QImage plain = panel.renderPicture();
    EXPECT_TRUE(isColor(plain, 3, 25, QColor(0x80, 0x80, 0x80)));
    EXPECT_TRUE(isColor(plain, 25, 25, screenColor));
}

TEST(OscilloscopePanelFrame, GridRowsOfTheDefaultPanelAreClippedToTheScreen) {
    OscilloscopePanel panel;
    panel.setColorOfGrid(gridMarker);
    panel.setShowMainTicks(false);
    panel.setShowFocusRect(false);
    const QImage image = panel.renderPicture();
    const std::set<int> rows = {6, 9, 13, 17, 20, 24, 28, 31, 35, 39, 43};
    // Column 7 lies between the first two vertical grid lines.
    for (int y = 0; y < 50; ++y)
        EXPECT_EQ(isColor(image, 7, y, gridMarker), rows.count(y) == 1) << "y=" << y;
    // The vertical lines sit at the same offsets (the screen is square).
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(isColor(image, x, 7, gridMarker), rows.count(x) == 1) << "x=" << x;
}

TEST(OscilloscopePanelFrame, MainAxesAreThreePixelsWideThroughTheCentre) {
    OscilloscopePanel panel;
    setUp(panel, 40, 30, true);
    panel.setShowMainTicks(true);
    const QImage image = panel.renderPicture();
    EXPECT_EQ(countInColumn(image, 5, gridMarker), 3);
    EXPECT_EQ(countInRow(image, 5, gridMarker), 3);
    for (int d = -1; d <= 1; ++d) {
        EXPECT_TRUE(isColor(image, 5, 15 + d, gridMarker));
        EXPECT_TRUE(isColor(image, 20 + d, 5, gridMarker));
    }
}

TEST(OscilloscopePanelFrame, FocusRectangleIsDashedOnItsComputedEdges) {
    const struct {
        int w, h;
        bool bare; // G = 0 when bare, else the default G = 6
        int percent;
        int l, t, r, b;
    } cases[] = {
        {200, 100, true, 67, 33, 16, 166, 82},
        {50, 50, false, 100, 6, 6, 43, 43},
        {200, 100, true, 100, 0, 0, 199, 99},
        {120, 80, false, 50, 33, 23, 86, 56},
    };
    for (const auto& c : cases) {
        OscilloscopePanel panel;
        setUp(panel, c.w, c.h, c.bare);
        panel.setShowGrid(false);
        panel.setShowMainTicks(false);
        panel.setShowFocusRect(true);
        panel.setFocusRectPercent(c.percent);
        const QImage image = panel.renderPicture();
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " at " << c.percent << "%");
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const bool onEdge = ((x == c.l || x == c.r) && y >= c.t && y <= c.b) ||
                                    ((y == c.t || y == c.b) && x >= c.l && x <= c.r);
                if (!onEdge) {
                    ASSERT_FALSE(isColor(image, x, y, gridMarker)) << x << "," << y;
                }
            }
        }
        const int top = countInRow(image, c.t, gridMarker, c.l, c.r);
        const int length = c.r - c.l + 1;
        EXPECT_GT(top, length / 3);
        EXPECT_LT(top, length); // dashed, not solid
        EXPECT_GT(countInColumn(image, c.r, gridMarker), (c.b - c.t + 1) / 3);
        EXPECT_GT(countInRow(image, c.b, gridMarker, c.l, c.r), length / 3);
    }
}

TEST(OscilloscopePanelTraces, FlatBeamWidthFollowsLightCoeff) {
    const struct {
        double lightCoeff;
        int width;
    } cases[] = {{1.0, 2}, {2.0, 3}, {3.0, 4}, {0.5, 1}};
    OscilloscopePanelData data = {std::vector<double>(1000, 0.0)};
    for (const auto& c : cases) {
        OscilloscopePanel panel;
        setUp(panel, 200, 100, true);
        panel.setData(&data);
        showChannel(panel, 0, red);
        panel.setAutoReducing(false);
        panel.setLightCoeff(c.lightCoeff);
        panel.dataChanged();
        const QImage image = panel.renderPicture();
        // A flat trace in the channel's own colour, c.width rows thick around the centre.
        for (int x : {20, 100, 180})
            EXPECT_EQ(countInColumn(image, x, red), c.width) << "lightCoeff " << c.lightCoeff;
        EXPECT_TRUE(isColor(image, 100, 50, red));
    }
}

TEST(OscilloscopePanelTraces, SteepSegmentIsDrawnOnePixelWide) {
    // One segment from 0 to the top within one sample: its computed width is far below 1.
    const double kk = 2.0 * 1.0 / 0.01;
    EXPECT_LT(OscilloscopeTraces::beamWidth(1.0 / 0.00002, kk, 1.0), 1);
    OscilloscopePanelData data = {{0.0, 1.0}};
    OscilloscopePanel panel;
    setUp(panel, 200, 100, true);
    panel.setData(&data);
    showChannel(panel, 0, red);
    panel.setAutoReducing(false);
    panel.dataChanged();
    const QImage image = panel.renderPicture();
    EXPECT_GE(countInColumn(image, 0, red), 45); // from the centre line to the top
    EXPECT_EQ(countInColumn(image, 1, red), 0);
}

TEST(OscilloscopePanelTraces, AutoReducingFadesTheBeamWithSlope) {
    // A ramp of slope 100 per second across one screen of 0.02 s: kk = 2 / 0.02 = 100, so
    // brightness is 200 - 40 * 100 / 100 = 160 and the beam mixes screen and channel colour at
    // 160/200, each part truncated toward zero.
    std::vector<double> ramp(1000);
    for (size_t k = 0; k < ramp.size(); ++k)
        ramp[k] = -1.0 + 2.0 * k / 1000.0;
    OscilloscopePanelData data = {ramp};
    OscilloscopePanel panel;
    setUp(panel, 200, 100, true);
    panel.setData(&data);
    showChannel(panel, 0, red);
    panel.setXTimeScale(0.02);
    panel.dataChanged();
    EXPECT_EQ(OscilloscopeTraces::brightness(100.0, 100.0, 1.0), 160);
    const QColor faded(214, 11, 11);
    const QImage reduced = panel.renderPicture();
    int fadedPixels = 0, fullPixels = 0;
    for (int x = 0; x < 200; ++x) {
        fadedPixels += countInColumn(reduced, x, faded);
        fullPixels += countInColumn(reduced, x, red);
    }
    EXPECT_GT(fadedPixels, 100);
    EXPECT_EQ(fullPixels, 0);

    panel.setAutoReducing(false);
    const QImage full = panel.renderPicture();
    EXPECT_EQ(countInColumn(full, 100, faded), 0);
    EXPECT_GT(countInColumn(full, 100, red), 0);
}

TEST(OscilloscopePanelTraces, BeamColorMixTruncatesTowardZero) {
    const QColor screen(0x36, 0x36, 0x36);
    EXPECT_EQ(OscilloscopeTraces::beamColor(screen, red, 180), QColor(234, 6, 6));
    EXPECT_EQ(OscilloscopeTraces::beamColor(screen, red, 200), red);
    EXPECT_EQ(OscilloscopeTraces::beamColor(screen, red, 1), QColor(55, 54, 54));
    // Brightness never drops below 1, however steep the segment.
    EXPECT_EQ(OscilloscopeTraces::brightness(1.0e9, 200.0, 1.0), 1);
}

TEST(OscilloscopePanelTraces, TriggerIndexCases) {
    using Mode = OscilloscopePanelSyncMode;
    const double dt = 1.0; // slopes equal the differences
    const struct {
        const char* name;
        std::vector<double> sync;
        Mode mode;
        double threshold;
        int expected;
    } cases[] = {
        {"rising edge", {0, 0, 0, 1, 1}, Mode::Rising, 0.5, 2},
        {"slope equal to the threshold", {0, 0, 0.5, 0.5}, Mode::Rising, 0.5, 1},
        {"constant never triggers", {3, 3, 3, 3}, Mode::Rising, 0.5, 0},
        {"falling only never rises", {4, 3, 2, 1}, Mode::Rising, 0.5, 0},
        {"flat first segment falls", {1, 1, 2, 3}, Mode::Falling, 0.5, 0},
        {"slow rise counts as falling", {0, 1, 2, 2.2}, Mode::Falling, 0.5, 2},
        {"falling edge", {0, 1, 2, 1}, Mode::Falling, 0.5, 2},
        {"one sample", {7}, Mode::Rising, 0.5, 0},
        {"no samples", {}, Mode::Falling, 0.5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OscilloscopeTraces::triggerIndex(c.sync, c.threshold, dt, c.mode), c.expected)
            << c.name;
}

TEST(OscilloscopePanelTraces, SamplesBeforeTheTriggerAreNotDrawn) {
    // 30 samples at -0.5, then +0.5; each sample is 2 pixels apart on a 200 pixel screen.
    std::vector<double> step(200, 0.5);
    std::fill(step.begin(), step.begin() + 30, -0.5);
    OscilloscopePanelData data = {step};
    OscilloscopePanel panel;
    setUp(panel, 200, 100, true);
    panel.setData(&data);
    showChannel(panel, 0, red);
    panel.setAutoReducing(false);
    panel.setXTimeScale(100 * panel.xDataDt());
    panel.dataChanged();
    const int lowRow = 50 + 25; // y(-0.5)

    // The jump triggers a rising sweep at sample 29: the low part lies left of the screen.
    const QImage rising = panel.renderPicture();
    EXPECT_EQ(countInRow(rising, lowRow, red, 4, 199), 0);
    EXPECT_GT(countInRow(rising, 25, red, 4, 199), 150);

    // A falling trigger takes the flat first segment: the sweep starts at sample 0.
    panel.setSyncMode(OscilloscopePanelSyncMode::Falling);
    const QImage falling = panel.renderPicture();
    EXPECT_GT(countInRow(falling, lowRow, red, 0, 57), 50);
    EXPECT_GT(countInRow(falling, 25, red, 60, 199), 130);
}

TEST(OscilloscopePanelTraces, XYModePlotsChannelsAgainstTheSynchronisingChannel) {
    OscilloscopePanelData data = {{-0.5, 0.5}, {0.5, 0.5}};
    OscilloscopePanel panel;
    setUp(panel, 200, 100, true);
    panel.setData(&data);
    showChannel(panel, 0, QColor(0, 0, 255)); // the X channel is never drawn itself
    showChannel(panel, 1, red);
    panel.setAutoReducing(false);
    panel.setXyMode(true);
    panel.dataChanged();
    const QImage image = panel.renderPicture();
    // From x = 100 - 50 to 100 + 50 at y = 50 - 25, two pixels thick with lightCoeff 1.
    EXPECT_GT(countInRow(image, 25, red, 50, 149), 95);
    EXPECT_EQ(countInRow(image, 25, red, 0, 45), 0);
    EXPECT_EQ(countInRow(image, 25, red, 155, 199), 0);
    EXPECT_EQ(countInColumn(image, 100, red), 2);
    int blue = 0;
    for (int y = 0; y < 100; ++y)
        blue += countInRow(image, y, QColor(0, 0, 255));
    EXPECT_EQ(blue, 0);

    // With autoReducing the X channel must move 2 pixels (measured against yScale) first.
    panel.setAutoReducing(true);
    EXPECT_GT(countInRow(panel.renderPicture(), 25, red, 50, 149), 95);
    panel.setYScale(1000.0);
    EXPECT_EQ(countInColumn(panel.renderPicture(), 100, red), 0);
}

TEST(OscilloscopePanelData, TracesDrawnOnlyWhenDataIsAttachedAndShown) {
    OscilloscopePanelData none;
    OscilloscopePanelData one = {{0.0, 0.0}};
    const struct {
        const char* name;
        OscilloscopePanelData* data;
        bool shown;
        bool raised;
    } cases[] = {
        {"nothing attached", nullptr, true, false},
        {"hidden", &one, false, false},
        {"zero channels", &none, true, true},
        {"one channel", &one, true, true},
    };
    for (const auto& c : cases) {
        OscilloscopePanel panel;
        QSignalSpy done(&panel, &OscilloscopePanel::tracesDrawn);
        panel.setData(c.data);
        panel.setDataHidden(!c.shown);
        panel.renderPicture();
        EXPECT_EQ(done.count(), c.raised ? 1 : 0) << c.name;
    }
}

TEST(OscilloscopePanelData, ZeroChannelsDrawNothing) {
    OscilloscopePanelData none;
    OscilloscopePanel detached;
    const QImage empty = detached.renderPicture();
    OscilloscopePanel panel;
    panel.setData(&none);
    panel.dataChanged();
    EXPECT_EQ(panel.channelCount(), 0);
    EXPECT_EQ(panel.renderPicture(), empty);
}

TEST(OscilloscopePanelData, ReadsTheOwnersBufferAtEveryPaint) {
    OscilloscopePanelData data = {std::vector<double>(50, 0.0), std::vector<double>(50, 0.5)};
    OscilloscopePanel panel;
    setUp(panel, 100, 100, true);
    panel.setData(&data);
    EXPECT_EQ(panel.channelCount(), 2);
    // Attached channels start hidden and white; channel calls outside the range do nothing.
    EXPECT_FALSE(panel.channelVisible(0));
    EXPECT_EQ(panel.channelColor(1), QColor(Qt::white));
    panel.setChannelVisible(2, true);
    panel.setChannelColor(-1, red);
    panel.setAutoReducing(false);
    panel.setXTimeScale(50 * panel.xDataDt());
    showChannel(panel, 1, red);
    panel.dataChanged();
    EXPECT_GT(countInRow(panel.renderPicture(), 25, red), 90);

    // The owner refills its buffer; the next paint shows the new samples.
    std::fill(data[1].begin(), data[1].end(), -0.5);
    const QImage refilled = panel.renderPicture();
    EXPECT_EQ(countInRow(refilled, 25, red), 0);
    EXPECT_GT(countInRow(refilled, 75, red), 90);

    // Hiding the data removes the traces until new data is reported.
    panel.setDataHidden(true);
    EXPECT_EQ(countInRow(panel.renderPicture(), 75, red), 0);
    panel.dataChanged();
    EXPECT_GT(countInRow(panel.renderPicture(), 75, red), 90);

    // The owner dropping channels without attaching again must not crash the paint.
    data.pop_back();
    EXPECT_EQ(countInRow(panel.renderPicture(), 75, red), 0);

    // Attaching again resets visibility and colours.
    data.push_back(std::vector<double>(50, 0.5));
    panel.setData(&data);
    EXPECT_FALSE(panel.channelVisible(1));
    EXPECT_EQ(panel.channelColor(1), QColor(Qt::white));
}

TEST(OscilloscopePanelProperties, SettersRefuseValuesOutsideTheirRange) {
    using P = OscilloscopePanel;
    struct Case {
        const char* name;
        std::function<double(const P&)> get;
        std::function<void(P&, double)> set;
        double initial;
        std::vector<double> refused;
        std::vector<double> accepted;
    };
    auto i = [](void (P::*set)(int)) {
        return [set](P& p, double v) { (p.*set)(static_cast<int>(v)); };
    };
    auto d = [](void (P::*set)(double)) { return [set](P& p, double v) { (p.*set)(v); }; };
    const Case cases[] = {
        {"outerBevelDepth", &P::outerBevelDepth, i(&P::setOuterBevelDepth), 2, {-1}, {0, 7}},
        {"innerBevelDepth", &P::innerBevelDepth, i(&P::setInnerBevelDepth), 2, {-1}, {0, 7}},
        {"borderDepth", &P::borderDepth, i(&P::setBorderDepth), 2, {-1}, {0, 9}},
        {"gridHParts", &P::gridHParts, i(&P::setGridHParts), 10, {0, 1001}, {1, 1000}},
        {"gridVParts", &P::gridVParts, i(&P::setGridVParts), 10, {0, -4, 1001}, {1, 1000}},
        {"focusRectPercent",
         &P::focusRectPercent,
         i(&P::setFocusRectPercent),
         67,
         {-1, 101},
         {0, 100}},
        {"yScale", &P::yScale, d(&P::setYScale), 1, {0, -1}, {0.001, 50}},
        {"xTimeScale", &P::xTimeScale, d(&P::setXTimeScale), 0.01, {0, -0.5}, {2}},
        {"xDataDt", &P::xDataDt, d(&P::setXDataDt), 0.00002, {0, -1}, {0.001}},
        {"xScale", &P::xScale, d(&P::setXScale), 1, {0, -2}, {3}},
        {"shiftX", &P::shiftX, d(&P::setShiftX), 0, {-2.01, 2.5}, {-2, 2}},
        {"shiftY", &P::shiftY, d(&P::setShiftY), 0, {-3, 2.01}, {-2, 1.5}},
        {"lightCoeff", &P::lightCoeff, d(&P::setLightCoeff), 1, {0, 3.5, -1}, {0.1, 3}},
        {"sensitivity", &P::sensitivity, d(&P::setSensitivity), 0.05, {0, 1.5}, {1, 0.2}},
        {"syncChannel without data", &P::syncChannel, i(&P::setSyncChannel), 0, {0, 1, -1}, {}},
    };
    for (const Case& c : cases) {
        P panel;
        EXPECT_DOUBLE_EQ(c.get(panel), c.initial) << c.name << " default";
        double expected = c.initial;
        for (double v : c.accepted) {
            c.set(panel, v);
            EXPECT_DOUBLE_EQ(c.get(panel), v) << c.name << " := " << v;
            expected = v;
        }
        for (double v : c.refused) {
            c.set(panel, v);
            EXPECT_DOUBLE_EQ(c.get(panel), expected) << c.name << " := " << v << " refused";
        }
    }
}

TEST(OscilloscopePanelProperties, SynchronisingChannelStaysBelowTheChannelCount) {
    OscilloscopePanelData data(3, std::vector<double>(4, 0.0));
    OscilloscopePanel panel;
    panel.setData(&data);
    panel.setSyncChannel(2);
    EXPECT_EQ(panel.syncChannel(), 2);
    panel.setSyncChannel(3);
    EXPECT_EQ(panel.syncChannel(), 2);
}

TEST(OscilloscopePanelProperties, DefaultsOfTheOtherProperties) {
    OscilloscopePanel panel;
    EXPECT_EQ(panel.color(), QColor(0x36, 0x36, 0x36));
    EXPECT_EQ(panel.colorOfGrid(), QColor(0x60, 0x60, 0x60));
    EXPECT_EQ(panel.bevelColor(), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(panel.outerBevel(), OscilloscopePanelBevel::Raised);
    EXPECT_EQ(panel.innerBevel(), OscilloscopePanelBevel::Lowered);
    EXPECT_TRUE(panel.showGrid() && panel.showFocusRect() && panel.showMainTicks());
    EXPECT_TRUE(panel.autoReducing());
    EXPECT_FALSE(panel.xyMode());
    EXPECT_EQ(panel.syncMode(), OscilloscopePanelSyncMode::Rising);
    EXPECT_EQ(panel.bevelSkinMode(), OscilloscopePanelBevelMode::Tile);
    EXPECT_TRUE(panel.skin().isNull() && panel.bevelSkin().isNull());
    EXPECT_FALSE(panel.dataShown());
    EXPECT_EQ(panel.data(), nullptr);
}

TEST(OscilloscopePanelTraces, ShiftsMoveTracesByFractionsOfTheScreen) {
    // A flat trace at 0 across one screen (200 x 100, no frame), or in XY mode a horizontal
    // stroke from X -0.5 to 0.5 at Y 0.
    const struct {
        const char* name;
        bool xy;
        double shiftX, shiftY;
        int row;           // the trace's centre row
        int firstX, lastX; // where it starts and ends on that row
    } cases[] = {
        {"time, no shift", false, 0, 0, 50, 0, 199},
        {"time, half a height up", false, 0, 0.5, 25, 0, 199},
        {"time, a quarter down", false, 0, -0.5, 75, 0, 199},
        {"time, half a width right", false, 0.5, 0, 50, 100, 199},
        {"xy, no shift", true, 0, 0, 50, 50, 150},
        {"xy, a quarter width right", true, 0.5, 0, 50, 100, 199},
        {"xy, up", true, 0, 1, 0, 50, 150},
    };
    for (const auto& c : cases) {
        OscilloscopePanelData data;
        if (c.xy)
            data = {{-0.5, 0.5}, {0.0, 0.0}};
        else
            data = {std::vector<double>(101, 0.0)};
        OscilloscopePanel panel;
        setUp(panel, 200, 100, true);
        panel.setData(&data);
        showChannel(panel, c.xy ? 1 : 0, red);
        panel.setAutoReducing(false);
        panel.setXTimeScale(100 * panel.xDataDt());
        panel.setXyMode(c.xy);
        panel.setShiftX(c.shiftX);
        panel.setShiftY(c.shiftY);
        panel.dataChanged();
        const QImage image = panel.renderPicture();
        SCOPED_TRACE(c.name);
        int first = -1, last = -1;
        for (int x = 0; x < 200; ++x) {
            if (isColor(image, x, c.row, red)) {
                last = x;
                if (first < 0)
                    first = x;
            }
        }
        EXPECT_NEAR(first, c.firstX, 1);
        EXPECT_NEAR(last, c.lastX, 1);
    }
}

TEST(OscilloscopePanelData, PaintShowsTheRenderedPictureAndReportsTheTraces) {
    OscilloscopePanelData data = {std::vector<double>(100, 0.2)};
    OscilloscopePanel panel;
    panel.resize(120, 90);
    panel.setData(&data);
    showChannel(panel, 0, red);
    panel.setAutoReducing(false); // a flat synchronising channel never moves the beam on
    panel.setXTimeScale(100 * panel.xDataDt());
    panel.dataChanged();
    QSignalSpy done(&panel, &OscilloscopePanel::tracesDrawn);
    const QImage painted = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(done.count(), 1);
    EXPECT_EQ(painted, panel.renderPicture());
    EXPECT_GT(countInRow(painted, 45 - 8, red), 50); // y(0.2) on a screen of 78 rows
}
