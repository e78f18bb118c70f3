// What the diagram page shows: values fitted to their block, block frames on the white sheet,
// and charts whose units hold the blocks where the page puts them.
#include "message_recorder.h"
#include "support/schema_fixture.h" // PrintTo for QString

#include "core/schema_document.h"
#include "core/schema_types.h"
#include "gui/params/diagram_blocks.h"
#include "gui/params/diagram_page.h"
#include "gui/params/diagram_property_list.h"
#include "params/diagram_layout.h"
#include "params/schema_editor.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFontMetricsF>
#include <QFrame>
#include <QHelpEvent>
#include <QImage>
#include <QLineF>
#include <QLocale>
#include <QRectF>
#include <QToolTip>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);

// Document, trees and diagram page of one schema window, built from the diagram fixture.
struct Window {
    SchemaDocument doc;
    std::unique_ptr<SchemaEditor> editor;
    std::unique_ptr<DiagramPage> page;
};

std::unique_ptr<Window> open(SchemaType type,
                             const QList<std::pair<const char*, const char*>>& values) {
    auto w = std::make_unique<Window>();
    QString error;
    if (!w->doc.load(QStringLiteral(TORVANE_FIXTURES_DIR "/diagram_schema.stp"), &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    w->doc.setInteger(QStringLiteral("SchemaType"), SchemaTypes::code(type));
    w->doc.setCurrParamSet(1);
    w->doc.setInteger(QStringLiteral("Units_Nr"), 0);
    for (const auto& [name, value] : values)
        w->doc.setValue(QString::fromUtf8(name), QString::fromUtf8(value));
    w->editor = std::make_unique<SchemaEditor>(&w->doc, type);
    w->editor->setAccessLevel(AccessLevel::User);
    if (!w->editor->build(&error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    w->page = std::make_unique<DiagramPage>(&w->doc, w->editor.get(), type);
    w->page->refreshDiagram();
    w->page->resize(1000, 700);
    w->page->show();
    return w;
}

// The tooltip the value cell of a row shows when the mouse rests on it.
QString valueTooltip(DiagramPropertyList* list, const QString& row) {
    QToolTip::hideText();
    const QRect cell = list->visualRect(list->indexFromItem(list->rowItem(row), 1));
    QHelpEvent event(QEvent::ToolTip, cell.center(), list->viewport()->mapToGlobal(cell.center()));
    QCoreApplication::sendEvent(list->viewport(), &event);
    QString text = QToolTip::isVisible() ? QToolTip::text() : QString();
    QToolTip::hideText();
    return text;
}

// --- values fitted to the block ---------------------------------------------------------------

struct FitCase {
    const char* label;
    int block;
    const char* row;
    const char* element;
    const char* stored;
    const char* whole; // the display text of the stored value
    bool expandFirst;  // the block loads collapsed: open it to see its rows
    bool cannotFit;    // too long even for the widest an open block grows
};

class DiagramValueFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(DiagramValueFitTest, ValueIsFittedToTheBlockAndShownWholeInTheTooltip) {
    const FitCase& c = GetParam();
    LocaleScope locale(russian);
    MessageRecorder messages;
    auto w = open(SchemaType::Vic, {{c.element, c.stored}});
    ASSERT_TRUE(w);
    DiagramPropertyList* list = w->page->blockList(c.block);
    if (c.expandFirst)
        list->setHeaderExpanded(true);
    const QString row = QString::fromUtf8(c.row);
    ASSERT_EQ(list->displayText(row), QString::fromUtf8(c.whole));

    // The value column ends where the block does.
    const QRect cell = list->visualRect(list->indexFromItem(list->rowItem(row), 1));
    EXPECT_EQ(cell.left(), list->captionWidth());
    EXPECT_EQ(cell.right(), list->viewport()->rect().right()) << "block " << c.block;

    const QString shown = list->shownText(row);
    const QString whole = list->displayText(row);
    const int room = cell.width() - 5; // the cell's text margins
    const bool fits = shown == whole;
    if (c.cannotFit) {
        EXPECT_FALSE(fits) << "the case no longer tests a value too long for its block";
    }
    EXPECT_LE(list->fontMetrics().horizontalAdvance(shown), room) << shown.toStdString();
    const QString hint = list->row(row)->hint;
    if (fits) {
        EXPECT_EQ(valueTooltip(list, row), hint);
    } else {
        // Cut short visibly, never a shorter number that reads as another one.
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
        EXPECT_TRUE(whole.startsWith(shown.chopped(1))) << shown.toStdString();
        EXPECT_EQ(valueTooltip(list, row), hint.isEmpty() ? whole : whole + '\n' + hint);
    }
    EXPECT_TRUE(messages.texts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Values, DiagramValueFitTest,
    ::testing::Values(
        FitCase{"smallTimeConstant", 3, "RTd_Trt", "RTd_Trt1", "0.001", "0,001", false, false},
        FitCase{"brakePower", 14, "BR_P", "BR_P", "1000", "1000", false, false},
        FitCase{"modulationFrequency", 2, "Fpwm", "Fpwm", "5000", "5000", false, false},
        // Wider than the block at its load size: the open block grows to show it.
        FitCase{"longGain", 3, "RTd_Ki", "RTd_Ki1", "1234.56789", "1234,56789", false, false},
        FitCase{"speedInAnOpenedBlock", 7, "TR_UPmax", "TR_UPmax1", "157.0796", "1499,99969", true,
                false},
        FitCase{"shortValue", 3, "RTd_Kp", "RTd_Kp1", "2", "2", false, false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DiagramValueFit, ColumnFollowsTheBlockWhenItIsOpenedAndClosed) {
    LocaleScope locale(russian);
    auto w = open(SchemaType::Vic, {{"RS_Kp1", "12.5"}});
    ASSERT_TRUE(w);
    DiagramPropertyList* list = w->page->blockList(1);
    const QString row = QStringLiteral("RS_Kp");
    list->setHeaderExpanded(true);
    ASSERT_EQ(w->page->blockPanel(1)->width(), 142);
    const int open = list->columnWidth(1);
    EXPECT_EQ(list->captionWidth() + open, list->viewport()->width());
    EXPECT_EQ(list->shownText(row), QStringLiteral("12,5"));
    list->setHeaderExpanded(false);
    EXPECT_TRUE(list->shownText(row).isEmpty()); // collapsed away
    EXPECT_LT(list->columnWidth(1), open);
    list->setHeaderExpanded(true);
    EXPECT_EQ(list->columnWidth(1), open);
}

// --- block frames ------------------------------------------------------------------------------

// The frame of a block must read as closed on the white sheet: every pixel of its outer ring is
// clearly darker than white.
TEST(DiagramBlockFrame, EveryEdgeShowsOnWhite) {
    auto w = open(SchemaType::Vic, {});
    ASSERT_TRUE(w);
    for (int n : {1, 2, 3, 14}) {
        QFrame* panel = w->page->blockPanel(n);
        const QImage image = panel->grab().toImage();
        ASSERT_FALSE(image.isNull());
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        struct Edge {
            const char* name;
            QPoint from;
            QPoint step;
            int length;
        };
        const Edge edges[] = {
            {"top", {0, 0}, {1, 0}, image.width()},
            {"bottom", {0, bottom}, {1, 0}, image.width()},
            {"left", {0, 0}, {0, 1}, image.height()},
            {"right", {right, 0}, {0, 1}, image.height()},
        };
        for (const Edge& e : edges) {
            int lightest = 0;
            for (int i = 0; i < e.length; ++i)
                lightest = qMax(lightest, qGray(image.pixel(e.from + e.step * i)));
            EXPECT_LE(lightest, 200) << "block " << n << ", " << e.name << " edge";
        }
    }
}

// --- the charts under the blocks ---------------------------------------------------------------

// One thing drawn on a chart: a rectangle it covers, or a stretch of wire.
struct Drawn {
    QString what;
    int unitOf = 0; // the block a unit rectangle stands for
    QRectF rect;
    QLineF segment;
    qreal pad = 0; // half the wire's width
    bool isSegment = false;
};

qreal attr(const QDomElement& e, const char* name) {
    return e.attribute(QString::fromLatin1(name)).toDouble();
}

QList<QPointF> pointsOf(const QDomElement& e) {
    QList<QPointF> points;
    for (const QString& pair :
         e.attribute(QStringLiteral("points")).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList xy = pair.split(QLatin1Char(','));
        points << QPointF(xy.value(0).toDouble(), xy.value(1).toDouble());
    }
    return points;
}

// Everything a chart draws, texts measured with the font the program draws them in.
std::vector<Drawn> drawnOn(const QDomDocument& svg) {
    std::vector<Drawn> drawn;
    const QDomNodeList nodes = svg.documentElement().childNodes();
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomElement e = nodes.at(i).toElement();
        const QString tag = e.tagName();
        Drawn d;
        if (tag == QLatin1String("rect")) {
            d.rect = QRectF(attr(e, "x"), attr(e, "y"), attr(e, "width"), attr(e, "height"));
            if (d.rect == QRectF(0, 0, 1600, 850))
                continue; // the sheet
            d.unitOf = e.attribute(QStringLiteral("data-block")).toInt();
            d.what =
                d.unitOf ? QStringLiteral("unit of block %1").arg(d.unitOf) : QStringLiteral("box");
        } else if (tag == QLatin1String("text")) {
            QFont font(e.attribute(QStringLiteral("font-family")));
            font.setPixelSize(int(attr(e, "font-size")));
            font.setBold(e.attribute(QStringLiteral("font-weight")) == QLatin1String("bold"));
            const QFontMetricsF metrics(font);
            const qreal width = metrics.horizontalAdvance(e.text());
            qreal left = attr(e, "x");
            if (e.attribute(QStringLiteral("text-anchor")) == QLatin1String("middle"))
                left -= width / 2;
            d.rect = QRectF(left, attr(e, "y") - metrics.ascent(), width, metrics.height());
            d.what = QStringLiteral("text \"%1\"").arg(e.text());
        } else if (tag == QLatin1String("polyline") || tag == QLatin1String("line")) {
            QList<QPointF> points = pointsOf(e);
            if (tag == QLatin1String("line"))
                points = {{attr(e, "x1"), attr(e, "y1")}, {attr(e, "x2"), attr(e, "y2")}};
            for (int p = 1; p < points.size(); ++p) {
                Drawn s;
                s.what = QStringLiteral("wire through (%1, %2)")
                             .arg(points.at(p - 1).x())
                             .arg(points.at(p - 1).y());
                s.segment = QLineF(points.at(p - 1), points.at(p));
                s.pad = attr(e, "stroke-width") / 2;
                s.isSegment = true;
                drawn.push_back(s);
            }
            continue;
        } else if (tag == QLatin1String("polygon")) {
            QPolygonF polygon(pointsOf(e).toVector());
            d.rect = polygon.boundingRect();
            d.what = QStringLiteral("arrow head");
        } else if (tag == QLatin1String("circle")) {
            const qreal r = attr(e, "r");
            d.rect = QRectF(attr(e, "cx") - r, attr(e, "cy") - r, 2 * r, 2 * r);
            d.what = QStringLiteral("symbol");
        } else {
            continue;
        }
        drawn.push_back(d);
    }
    return drawn;
}

bool hits(const QRectF& block, const Drawn& d) {
    if (!d.isSegment)
        return block.intersects(d.rect);
    const QRectF r = block.adjusted(-d.pad, -d.pad, d.pad, d.pad);
    if (r.contains(d.segment.p1()) || r.contains(d.segment.p2()))
        return true;
    const QLineF edges[] = {{r.topLeft(), r.topRight()},
                            {r.topRight(), r.bottomRight()},
                            {r.bottomRight(), r.bottomLeft()},
                            {r.bottomLeft(), r.topLeft()}};
    for (const QLineF& edge : edges) {
        if (d.segment.intersects(edge, nullptr) == QLineF::BoundedIntersection)
            return true;
    }
    return false;
}

class DiagramChartLayoutTest : public ::testing::TestWithParam<int> {};

// The page as it loads a schema of the type: each block the type uses sits inside the unit it
// parameterises and covers nothing else, so every title, label and wire stays readable.
// The checks of one layout read best in a row: over the complexity bound on purpose.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
TEST_P(DiagramChartLayoutTest, BlocksSitInsideTheirUnitsAndCoverNothingElse) {
    const SchemaType type = SchemaTypes::fromCode(GetParam());
    SchemaDocument doc;
    QString error;
    ASSERT_TRUE(doc.load(QStringLiteral(TORVANE_FIXTURES_DIR "/diagram_schema.stp"), &error));
    DiagramPage page(&doc, nullptr, type);
    ASSERT_TRUE(page.isChartLoaded()) << page.chartPath().toStdString();
    // With the values shown, as a schema loads: an open block has then taken the width its
    // rows need.
    page.refreshDiagram();

    QFile file(page.chartPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument svg;
    ASSERT_TRUE(svg.setContent(&file));
    EXPECT_EQ(svg.documentElement().attribute(QStringLiteral("width")), QStringLiteral("1600"));
    EXPECT_EQ(svg.documentElement().attribute(QStringLiteral("height")), QStringLiteral("850"));
    const std::vector<Drawn> drawn = drawnOn(svg);
    std::map<int, QRectF> units;
    for (const Drawn& d : drawn) {
        if (d.unitOf)
            units[d.unitOf] = d.rect;
    }

    // A unit's texts stay inside it.
    for (const Drawn& d : drawn) {
        if (d.isSegment || d.unitOf || !d.what.startsWith(QLatin1String("text")))
            continue;
        for (const auto& [block, unit] : units) {
            if (unit.contains(d.rect.bottomLeft() + QPointF(1, -1))) {
                EXPECT_TRUE(unit.contains(d.rect))
                    << d.what.toStdString() << " runs out of the unit of block " << block;
            }
        }
    }

    const QList<int> used = DiagramBlocks::refreshedBlocks(type);
    int shown = 0;
    for (int n = 1; n <= 18; ++n) {
        QFrame* panel = page.blockPanel(n);
        if (panel->isHidden())
            continue;
        ++shown;
        const QRectF block(panel->geometry());
        const bool hasUnit = units.count(n) > 0;
        // The delivered types give every block they show a unit; VR at least those it refreshes.
        if (SchemaTypes::isCreatable(type) || used.contains(n)) {
            EXPECT_TRUE(hasUnit) << "block " << n << " has no unit";
        }
        if (hasUnit) {
            EXPECT_TRUE(units[n].contains(block)) << "block " << n << " sticks out of its unit";
        }
        for (const Drawn& d : drawn) {
            // A block the type shows without a unit may lie on a unit's edge (VR's layout puts
            // it there); texts and wires it leaves free all the same.
            if (d.unitOf && (d.unitOf == n || !hasUnit))
                continue;
            EXPECT_FALSE(hits(block, d))
                << "type " << GetParam() << ": block " << n << " covers " << d.what.toStdString();
        }
    }
    EXPECT_GT(shown, 0);
}

std::string typeName(const ::testing::TestParamInfo<int>& info) {
    static const char* const names[] = {"", "SIO", "VIC", "VSC", "VIO", "VSO", "VR"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Types, DiagramChartLayoutTest, ::testing::Values(1, 2, 3, 4, 6), typeName);

TEST(DiagramChartLayout, OtherTypesShowTheEmptyChart) {
    SchemaDocument doc;
    QString error;
    ASSERT_TRUE(doc.load(QStringLiteral(TORVANE_FIXTURES_DIR "/diagram_schema.stp"), &error));
    DiagramPage page(&doc, nullptr, SchemaType::Vso);
    EXPECT_TRUE(page.chartPath().endsWith(QStringLiteral("Chart_Empty.flc")));
    QFile file(page.chartPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDomDocument svg;
    ASSERT_TRUE(svg.setContent(&file));
    EXPECT_EQ(svg.documentElement().attribute(QStringLiteral("width")), QStringLiteral("1600"));
    EXPECT_TRUE(svg.elementsByTagName(QStringLiteral("text")).isEmpty());
}

// --- the layout data ---------------------------------------------------------------------------

TEST(DiagramLayoutData, ProgramCarriesTheWholeLayout) {
    const DiagramLayout::Data& data = DiagramLayout::data();
    EXPECT_TRUE(data.errors.isEmpty()) << data.errors.join(QLatin1Char('|')).toStdString();
    for (int n = 1; n <= 18; ++n) {
        const DiagramLayout::Block* b = DiagramLayout::block(n);
        ASSERT_NE(b, nullptr) << "block " << n;
        EXPECT_FALSE(b->form.isEmpty()) << "block " << n;
    }
    for (int code : {1, 2, 3, 4, 6})
        EXPECT_NE(DiagramLayout::typeLayout(SchemaTypes::fromCode(code)), nullptr)
            << "type " << code;
    // The schema load checks the chart the type names; the page must draw that same file.
    for (int code = 0; code <= 7; ++code)
        EXPECT_EQ(DiagramLayout::chartFile(SchemaTypes::fromCode(code)),
                  SchemaTypes::chartFile(SchemaTypes::fromCode(code)))
            << "type " << code;
}

TEST(DiagramLayoutData, LinesThatCannotBeReadAreReportedAndLeftOut) {
    const DiagramLayout::Data data = DiagramLayout::parse(
        QStringLiteral("# comment\n"
                       "block | 1 | 10 20 30 40 | 60 | 157\n"
                       "block | 2 | 10 20 30 | 60 | 55\n" // three numbers for a rectangle
                       "height | 5 | 2 | 90\n"
                       "type | 6 | Chart_VR.flc | 2:+27,+0 9:-152,+20 3:4,5 | 1 4\n"
                       "type | 7 | Chart_X.flc | 3:1,+2 | \n" // a place and a shift in one move
                       "wheel | 1\n"));
    ASSERT_EQ(data.errors.size(), 3) << data.errors.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(data.errors.at(0).startsWith(QLatin1String("3:")));
    ASSERT_EQ(data.blocks.size(), 1);
    EXPECT_EQ(data.blocks.at(0).form, QRect(10, 20, 30, 40));
    ASSERT_EQ(data.heights.size(), 1);
    EXPECT_EQ(data.heights.at(0).height, 90);
    ASSERT_EQ(data.types.size(), 1);
    const DiagramLayout::TypeLayout& vr = data.types.at(0);
    ASSERT_EQ(vr.moves.size(), 3);
    EXPECT_TRUE(vr.moves.at(1).shift);
    EXPECT_EQ(vr.moves.at(1).point, QPoint(-152, 20));
    EXPECT_FALSE(vr.moves.at(2).shift);
    EXPECT_EQ(vr.hidden, (QList<int>{1, 4}));
}

} // namespace
