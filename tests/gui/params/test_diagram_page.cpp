// The diagram page: layout per schema type, block refresh and its errors, storing block edits,
// block sizes, access level, the active set, the tree refresh and the chart.
#include "message_recorder.h"
#include "support/fake_drive_seam.h"
#include "support/schema_fixture.h" // PrintTo for QString

#include "core/program_folder.h"
#include "core/schema_document.h"
#include "gui/params/diagram_chart.h"
#include "gui/params/diagram_page.h"
#include "gui/params/diagram_property_list.h"
#include "params/schema_editor.h"
#include "params/tree_columns.h"

#include "params/parameter_row.h"
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) : m_previous(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~LocaleGuard() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

QString fixturePath() {
    return QStringLiteral(TORVANE_FIXTURES_DIR "/diagram_schema.stp");
}

// Document, trees and diagram page of one schema window, built from the fixture schema.
struct Window {
    SchemaDocument doc;
    std::unique_ptr<SchemaEditor> editor;
    std::unique_ptr<DiagramPage> page;

    DiagramPropertyList* block(int n) const { return page->blockList(n); }
    QString shown(int n, const char* row) const {
        return block(n)->displayText(QString::fromUtf8(row));
    }
    QString text(int n, const char* row) const { return block(n)->text(QString::fromUtf8(row)); }
    bool post(int n, const char* row, const char* value) const {
        return block(n)->postText(QString::fromUtf8(row), QString::fromUtf8(value));
    }
    QString value(const char* name) const { return doc.value(QString::fromUtf8(name)); }
    double number(const char* name) const { return doc.number(QString::fromUtf8(name)); }
    QString cell(const char* name, int column) const {
        const ParameterRow* row = editor->findRow(TreeKind::Main, QString::fromUtf8(name));
        return row ? row->text(column) : QStringLiteral("<no row>");
    }
};

using Tweak = std::function<void(SchemaDocument&)>;

std::unique_ptr<Window> openFile(const QString& path, int type, int set, int unitsNr = 0,
                                 int unitsAr = 1, int level = 1, const Tweak& tweak = Tweak()) {
    auto w = std::make_unique<Window>();
    QString error;
    if (!w->doc.load(path, &error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    w->doc.setInteger(QStringLiteral("SchemaType"), type);
    w->doc.setCurrParamSet(set);
    w->doc.setInteger(QStringLiteral("Units_Nr"), unitsNr);
    w->doc.setInteger(QStringLiteral("Units_Ar"), unitsAr);
    if (tweak)
        tweak(w->doc);
    w->editor = std::make_unique<SchemaEditor>(&w->doc, SchemaTypes::fromCode(type));
    w->editor->setAccessLevel(static_cast<AccessLevel>(level));
    if (!w->editor->build(&error)) {
        ADD_FAILURE() << error.toStdString();
        return nullptr;
    }
    w->page = std::make_unique<DiagramPage>(&w->doc, w->editor.get(), SchemaTypes::fromCode(type));
    w->page->refreshDiagram();
    return w;
}

std::unique_ptr<Window> open(int type, int set, int unitsNr = 0, int unitsAr = 1, int level = 1,
                             const Tweak& tweak = Tweak()) {
    return openFile(fixturePath(), type, set, unitsNr, unitsAr, level, tweak);
}

QString templatePath(int type) {
    static const char* const files[] = {"", "def_SIO.stp", "def_VIC.stp", "def_VSC.stp",
                                        "def_VIO.stp"};
    return QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/") + QLatin1String(files[type]);
}

Tweak values(const QList<std::pair<const char*, const char*>>& list) {
    return [list](SchemaDocument& d) {
        for (const auto& [name, value] : list)
            d.setValue(QString::fromUtf8(name), QString::fromUtf8(value));
    };
}

// --- the active set ------------------------------------------------------------------------

TEST(DiagramPage, ActiveSetThreeIsShownAndEdited) {
    LocaleGuard locale(russian);
    MessageRecorder messages;
    auto w = open(2, 3);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->page->shownParamSet(), 3);
    EXPECT_EQ(w->shown(8, "ZI_Tr"), QStringLiteral("7,5"));
    EXPECT_EQ(w->shown(8, "ZI_Tt"), QStringLiteral("3"));

    QSignalSpy modified(w->page.get(), &DiagramPage::modified);
    QSignalSpy stored(w->page.get(), &DiagramPage::valueStored);
    ASSERT_TRUE(w->post(8, "ZI_Tr", "12,5"));
    EXPECT_EQ(w->value("ZI_Tr3"), QStringLiteral("12,5"));
    EXPECT_EQ(w->value("ZI_Tr1"), QStringLiteral("1.5"));
    EXPECT_EQ(w->cell("ZI_Tr3", clnValue), QStringLiteral("12,5"));
    EXPECT_EQ(modified.count(), 1);
    ASSERT_EQ(stored.count(), 1);
    EXPECT_EQ(stored.at(0).at(0).toString(), QStringLiteral("ZI_Tr3"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST(DiagramPage, ChangedActiveSetIsShownWhenThePageIsNextShown) {
    LocaleGuard locale(russian);
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->shown(8, "ZI_Tr"), QStringLiteral("1,5"));
    w->doc.setCurrParamSet(2);
    emit w->editor->activeParamSetChanged(2);
    // Hidden: nothing is refreshed yet.
    EXPECT_EQ(w->shown(8, "ZI_Tr"), QStringLiteral("1,5"));
    w->page->show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->shown(8, "ZI_Tr") == QStringLiteral("2,5"); }));
    EXPECT_EQ(w->page->shownParamSet(), 2);
    // Visible: at once.
    w->doc.setCurrParamSet(4);
    w->page->activeParamSetChanged(4);
    EXPECT_EQ(w->shown(8, "ZI_Tr"), QStringLiteral("9,5"));
}

TEST(DiagramPage, PageSwitchThatRefreshesItselfIsNotDoubled) {
    LocaleGuard locale(russian);
    MessageRecorder messages;
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    w->doc.setCurrParamSet(2);
    w->doc.setValue(QStringLiteral("RS_Kp2"), QStringLiteral("abc"));
    w->page->activeParamSetChanged(2);
    QSignalSpy refreshed(w->page.get(), &DiagramPage::diagramRefreshed);
    // The window shows the page and refreshes it on the same switch.
    w->page->show();
    w->page->refreshDiagram();
    QTest::qWait(20);
    EXPECT_EQ(refreshed.count(), 1);
    EXPECT_EQ(messages.texts().size(), 2);
}

// --- display factors -------------------------------------------------------------------------

struct FactorCase {
    const char* label;
    int type;
    int unitsNr;
    int unitsAr;
    int block;
    const char* row;
    int set;
    const char* shown;
};

class DiagramFactorTest : public ::testing::TestWithParam<FactorCase> {};

TEST_P(DiagramFactorTest, StoredValueTimesFactor) {
    const FactorCase& c = GetParam();
    LocaleGuard locale(russian);
    auto w = open(c.type, c.set, c.unitsNr, c.unitsAr);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->shown(c.block, c.row), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(
    Units, DiagramFactorTest,
    ::testing::Values(FactorCase{"rpm", 2, 0, 1, 4, "Nrnom", 2, "1500"},
                      FactorCase{"hertz", 2, 1, 1, 4, "Nrnom", 2, "25"},
                      FactorCase{"radPerSecond", 2, 2, 1, 4, "Nrnom", 2, "157,08"},
                      FactorCase{"maximumRpm", 2, 0, 1, 4, "Nrmax", 1, "3000,01"},
                      FactorCase{"rampBorderRpm", 2, 0, 1, 8, "ZI_Nr_2zone", 1, "500"},
                      FactorCase{"regulatorBoundRpm", 2, 0, 1, 7, "TR_UPmax", 1, "1000,00234"},
                      FactorCase{"angleRadians", 3, 0, 0, 5, "Enc_Acorr", 1, "1,57"},
                      FactorCase{"angleDegrees", 3, 0, 1, 5, "Enc_Acorr", 1, "90"},
                      FactorCase{"noFactorForOthers", 2, 0, 0, 4, "Isnom", 1, "32"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DiagramPage, SpeedAndAngleEntriesAreStoredDividedByTheirFactor) {
    LocaleGuard locale(russian);
    auto w = open(2, 2, 0, 0);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->post(4, "Nrnom", "3000"));
    EXPECT_NEAR(w->number("Nrnom2"), 3000 * M_PI / 30, 1e-9);
    EXPECT_EQ(w->cell("Nrnom2", clnValue), QStringLiteral("3000"));
    EXPECT_EQ(w->value("Nrnom1"), QStringLiteral("157.08"));

    ASSERT_TRUE(w->post(7, "TR_UPmax", "500"));
    EXPECT_NEAR(w->number("TR_UPmax2"), 500 * M_PI / 30, 1e-9);

    auto vsc = open(3, 2, 0, 0);
    ASSERT_TRUE(vsc);
    ASSERT_TRUE(vsc->post(5, "Enc_Acorr", "3,14"));
    EXPECT_NEAR(vsc->number("Enc_Acorr2"), 3.14 * 180 / M_PI, 1e-9);
    EXPECT_EQ(vsc->value("Enc_Acorr1"), QStringLiteral("90"));
}

// --- derived values --------------------------------------------------------------------------

TEST(DiagramPage, MotorDataOfASynchronousDriveGivePsiF) {
    LocaleGuard locale(russian);
    auto w = open(3, 1);
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->post(4, "Zp", "2"));
    const double expected = 380 * std::sqrt(2.0 / 3.0) / 2 / 157.08;
    EXPECT_NEAR(w->number("PsiF1"), expected, 1e-12);
    EXPECT_EQ(w->shown(4, "PsiF"), QStringLiteral("0,9876"));
    EXPECT_EQ(w->cell("PsiF1", clnValue), QStringLiteral("0,9876"));

    // A new speed: Nrnom is taken as stored (rad/s), after the factor.
    ASSERT_TRUE(w->post(4, "Nrnom", "3000"));
    EXPECT_NEAR(w->number("PsiF1"), 380 * std::sqrt(2.0 / 3.0) / 2 / (3000 * M_PI / 30), 1e-12);
    EXPECT_EQ(w->value("PsiF2"), QStringLiteral("0"));
}

TEST(DiagramPage, PsiFIsLeftAloneOnOtherTypesAndWithoutDivisor) {
    LocaleGuard locale(russian);
    auto vic = open(2, 1);
    ASSERT_TRUE(vic);
    ASSERT_TRUE(vic->post(4, "Zp", "3"));
    EXPECT_EQ(vic->value("PsiF1"), QStringLiteral("0"));

    auto vsc = open(3, 1, 0, 1, 1, [](SchemaDocument& d) {
        d.setValue(QStringLiteral("Nrnom1"), QStringLiteral("0"));
    });
    ASSERT_TRUE(vsc);
    ASSERT_TRUE(vsc->post(4, "Zp", "3"));
    EXPECT_EQ(vsc->value("PsiF1"), QStringLiteral("0"));
}

TEST(DiagramPage, EmfReferenceFactorGivesTheReference) {
    LocaleGuard locale(russian);
    for (int type : {2, 4}) {
        auto w = open(type, 2);
        ASSERT_TRUE(w);
        ASSERT_TRUE(w->post(6, "RegEDS_K_Ref", "1,1"));
        EXPECT_DOUBLE_EQ(w->number("RegEDS_Ref2"), 418.0) << type;
        EXPECT_EQ(w->shown(6, "RegEDS_Ref"), QStringLiteral("418")) << type;
        EXPECT_EQ(w->cell("RegEDS_Ref2", clnValue), QStringLiteral("418")) << type;
        EXPECT_EQ(w->value("RegEDS_Ref1"), QStringLiteral("380")) << type;
    }
}

// --- per-block storing -----------------------------------------------------------------------

TEST(DiagramPage, MainsBlockChangesNothing) {
    LocaleGuard locale(russian);
    FakeDriveSeam seam;
    auto w = open(6, 1);
    ASSERT_TRUE(w);
    w->editor->setDriveSeam(&seam);
    EXPECT_EQ(w->shown(12, "dxInspectorTextCurrencyRow1"), QStringLiteral("0"));
    const QString before = w->doc.dom().toString();
    QSignalSpy modified(w->page.get(), &DiagramPage::modified);
    ASSERT_TRUE(w->post(12, "dxInspectorTextCurrencyRow1", "230"));
    EXPECT_EQ(w->doc.dom().toString(), before);
    EXPECT_EQ(modified.count(), 0);
    EXPECT_TRUE(seam.written.isEmpty());
}

TEST(DiagramPage, ModulatorAndBrakeBlocksStoreCommonValues) {
    LocaleGuard locale(russian);
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->shown(2, "Fpwm"), QStringLiteral("4000"));
    ASSERT_TRUE(w->post(2, "Fpwm", "5000"));
    EXPECT_EQ(w->value("Fpwm"), QStringLiteral("5000"));
    EXPECT_EQ(w->cell("Fpwm", clnValue), QStringLiteral("5000"));
    ASSERT_TRUE(w->post(2, "Udc_nom", "480"));
    EXPECT_EQ(w->number("Udc_nom"), 480);

    ASSERT_TRUE(w->post(14, "BR_R", "12,5"));
    EXPECT_EQ(w->value("BR_R"), QStringLiteral("12,5"));
    EXPECT_EQ(w->cell("BR_R", clnValue), QStringLiteral("12,5"));
}

TEST(DiagramPage, ListRowsStoreThePositionOfTheItem) {
    LocaleGuard locale(russian);
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->shown(7, "TR_In"), QStringLiteral("ТП"));
    ASSERT_TRUE(w->post(7, "TR_In", "Ar"));
    EXPECT_EQ(w->value("TR_In1"), QStringLiteral("1"));
    EXPECT_EQ(w->cell("TR_In1", clnValue), QStringLiteral("Ar"));
    ASSERT_TRUE(w->post(5, "Enc_type", "РЕЗОЛЬВЕР"));
    EXPECT_EQ(w->value("Enc_type1"), QStringLiteral("2"));
    EXPECT_EQ(w->value("Enc_type2"), QStringLiteral("1"));
}

struct LinkCase {
    const char* label;
    bool seam;
    bool online;
    bool immediate;
    bool written;
    bool marked;
};

class DiagramLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DiagramLinkTest, EditReachesTheDriveOrIsMarked) {
    const LinkCase& c = GetParam();
    LocaleGuard locale(russian);
    FakeDriveSeam seam;
    seam.online = c.online;
    seam.immediate = c.immediate;
    auto w = open(2, 3);
    ASSERT_TRUE(w);
    if (c.seam)
        w->editor->setDriveSeam(&seam);
    ASSERT_TRUE(w->post(8, "ZI_Tr", "12,5"));
    EXPECT_EQ(seam.written, c.written ? QStringList{QStringLiteral("ZI_Tr3")} : QStringList());
    EXPECT_EQ(w->editor->editedRows(),
              c.marked ? QStringList{QStringLiteral("ZI_Tr3")} : QStringList());
    EXPECT_EQ(w->value("ZI_Tr3"), QStringLiteral("12,5"));
}

INSTANTIATE_TEST_SUITE_P(Links, DiagramLinkTest,
                         ::testing::Values(LinkCase{"immediate", true, true, true, true, false},
                                           LinkCase{"deferred", true, true, false, false, true},
                                           LinkCase{"offline", true, false, true, false, false},
                                           LinkCase{"noLink", false, false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- refresh errors --------------------------------------------------------------------------

TEST(DiagramPage, UnconvertibleValueIsReportedAndLaterRowsStillShown) {
    LocaleGuard locale(russian);
    MessageRecorder messages;
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    w->doc.setValue(QStringLiteral("RS_Kp1"), QStringLiteral("abc"));
    w->doc.setValue(QStringLiteral("RS_Ki1"), QStringLiteral("0.33"));
    w->doc.setValue(QStringLiteral("RS_max1"), QStringLiteral("17"));
    w->page->refreshBlock(1);
    EXPECT_EQ(messages.texts(), (QStringList{QStringLiteral("Ошибка :\"abc\" не является числом"),
                                             QStringLiteral("Ошибка : \"abc\" не является числом\n"
                                                            "Имя параметра : Кп рс")}));
    EXPECT_EQ(w->shown(1, "RS_Kp"), QStringLiteral("0,5")); // what it showed before
    EXPECT_EQ(w->shown(1, "RS_Ki"), QStringLiteral("0,33"));
    EXPECT_EQ(w->shown(1, "RS_max"), QStringLiteral("17"));
}

TEST(DiagramPage, IndexOutsideTheItemsIsReported) {
    LocaleGuard locale(russian);
    MessageRecorder messages;
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    w->doc.setValue(QStringLiteral("RS_Ena1"), QStringLiteral("5"));
    w->doc.setValue(QStringLiteral("RS_Tfilter1"), QStringLiteral("0.5"));
    w->page->refreshBlock(1);
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_TRUE(messages.texts().at(1).endsWith(QStringLiteral("Имя параметра : РегСкорости")));
    EXPECT_EQ(w->shown(1, "RS_Tfilter"), QStringLiteral("0,5"));
}

TEST(DiagramPage, MissingValuesShowZeroWithoutComplaint) {
    LocaleGuard locale(russian);
    MessageRecorder messages;
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    // The fixture has no RS_Tcount, RTd_* or Fsmax elements at all.
    EXPECT_EQ(w->shown(1, "RS_Tcount"), QStringLiteral("0"));
    EXPECT_EQ(w->shown(3, "RTd_Kp"), QStringLiteral("0"));
    EXPECT_TRUE(messages.texts().isEmpty());
}

TEST(DiagramPage, TextThatIsNoNumberNeverReachesTheDocument) {
    LocaleGuard locale(russian);
    MessageRecorder messages;
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    QSignalSpy modified(w->page.get(), &DiagramPage::modified);
    // Past the list's own check, as a caller of commitBlockRow might.
    w->block(8)->setText(QStringLiteral("ZI_Tr"), QStringLiteral("abc"));
    EXPECT_FALSE(w->page->commitBlockRow(8, QStringLiteral("ZI_Tr")));
    EXPECT_EQ(w->value("ZI_Tr1"), QStringLiteral("1.5"));
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(messages.texts().size(), 1);
}

TEST(DiagramPage, NoPerSetValueIsStoredWithoutAnActiveSet) {
    LocaleGuard locale(russian);
    MessageRecorder messages;
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    w->doc.setCurrParamSet(0);
    EXPECT_FALSE(w->page->commitBlockRow(8, QStringLiteral("ZI_Tr")));
    EXPECT_FALSE(w->doc.contains(QStringLiteral("ZI_Tr0")));
    EXPECT_EQ(messages.texts().size(), 1);
    // Common values do not depend on the set.
    ASSERT_TRUE(w->post(14, "BR_T", "20"));
    EXPECT_EQ(w->value("BR_T"), QStringLiteral("20"));
}

// --- access level ----------------------------------------------------------------------------

TEST(DiagramPage, BlocksAreReadOnlyAtBasicLevel) {
    LocaleGuard locale(russian);
    auto w = open(2, 1, 0, 1, 0);
    ASSERT_TRUE(w);
    for (int n = 1; n <= 18; ++n)
        EXPECT_TRUE(w->block(n)->isReadOnly()) << n;
    EXPECT_FALSE(w->post(8, "ZI_Tr", "5"));
    EXPECT_EQ(w->value("ZI_Tr1"), QStringLiteral("1.5"));

    w->editor->setAccessLevel(AccessLevel::User);
    w->page->applyAccess();
    EXPECT_TRUE(w->post(8, "ZI_Tr", "5"));
    EXPECT_EQ(w->value("ZI_Tr1"), QStringLiteral("5"));
    EXPECT_FALSE(w->post(1, "RS_Out", "1")); // read-only whatever the level

    w->editor->setAccessLevel(AccessLevel::Basic);
    w->page->applyAccess();
    EXPECT_FALSE(w->post(8, "ZI_Tr", "6"));
    EXPECT_EQ(w->value("ZI_Tr1"), QStringLiteral("5"));
}

// --- block sizes -----------------------------------------------------------------------------

struct ToggleCase {
    const char* label;
    int type;
    int block;
    QSize before;
    QSize expanded;
};

class DiagramToggleTest : public ::testing::TestWithParam<ToggleCase> {};

TEST_P(DiagramToggleTest, HeaderStateSizesTheBlock) {
    const ToggleCase& c = GetParam();
    auto w = open(c.type, 1);
    ASSERT_TRUE(w);
    QFrame* panel = w->page->blockPanel(c.block);
    DiagramPropertyList* list = w->block(c.block);
    EXPECT_EQ(panel->height(), c.before.height());
    EXPECT_GE(panel->width(), c.before.width());
    const bool startsExpanded = list->isHeaderExpanded();
    if (startsExpanded) {
        list->setHeaderExpanded(false);
        EXPECT_EQ(panel->size(), QSize(21, 21));
    }
    list->setHeaderExpanded(true);
    // The layout's size, wider where a caption or a value would be cut.
    EXPECT_EQ(panel->height(), c.expanded.height());
    EXPECT_GE(panel->width(), c.expanded.width());
    const QFontMetrics metrics = list->fontMetrics();
    for (const QString& row : list->rowNames()) {
        const QTreeWidgetItem* item = list->rowItem(row);
        EXPECT_LE(metrics.horizontalAdvance(item->text(0)) + 5, list->columnWidth(0))
            << row.toStdString();
        EXPECT_EQ(list->shownText(row), list->displayText(row)) << row.toStdString();
    }
    EXPECT_LE(list->captionWidth() + list->columnWidth(1), list->viewport()->width());
    list->setHeaderExpanded(false);
    EXPECT_EQ(panel->size(), QSize(21, 21));
    EXPECT_TRUE(list->selectedItems().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, DiagramToggleTest,
    ::testing::Values(ToggleCase{"speedRegulator", 2, 1, {111, 21}, {142, 157}},
                      ToggleCase{"modulator", 2, 2, {96, 55}, {142, 55}},
                      ToggleCase{"motor", 2, 4, {92, 21}, {142, 208}},
                      ToggleCase{"encoderVic", 2, 5, {92, 21}, {142, 90}},
                      ToggleCase{"encoderVsc", 3, 5, {92, 21}, {142, 106}},
                      ToggleCase{"encoderVioKeepsHeight", 4, 5, {92, 21}, {142, 21}},
                      ToggleCase{"ramp", 2, 8, {94, 21}, {142, 191}},
                      ToggleCase{"observer", 4, 18, {94, 72}, {142, 72}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DiagramPage, ClickOnACollapsedHeaderExpandsTheBlock) {
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    w->page->resize(800, 600);
    w->page->show();
    DiagramPropertyList* list = w->block(1);
    ASSERT_FALSE(list->isHeaderExpanded());
    const QRect header = list->visualItemRect(list->headerItem());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, header.center());
    EXPECT_TRUE(list->isHeaderExpanded());
    EXPECT_EQ(w->page->blockPanel(1)->size(), QSize(142, 157));
}

// --- layout per type -------------------------------------------------------------------------

struct LayoutCase {
    const char* label;
    int type;
    QList<int> hidden;
    QStringList removed;
    int movedBlock;
    QPoint movedTo;
};

class DiagramLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DiagramLayoutTest, BlocksPlacedHiddenAndRowsRemoved) {
    const LayoutCase& c = GetParam();
    auto w = open(c.type, 1);
    ASSERT_TRUE(w);
    for (int n = 1; n <= 18; ++n)
        EXPECT_EQ(w->page->blockPanel(n)->isHidden(), c.hidden.contains(n)) << "block " << n;
    for (const QString& row : c.removed) {
        for (int n = 1; n <= 18; ++n)
            EXPECT_FALSE(w->block(n)->hasRow(row)) << row.toStdString();
    }
    EXPECT_EQ(w->page->blockPanel(c.movedBlock)->pos(), c.movedTo);
}

INSTANTIATE_TEST_SUITE_P(
    Types, DiagramLayoutTest,
    ::testing::Values(
        LayoutCase{"sio",
                   1,
                   {1, 3, 5, 6, 10, 12, 18},
                   {"Enom", "PsiF", "Ls", "J", "Nrmax", "TR_In"},
                   7,
                   {29, 106}},
        LayoutCase{"vic",
                   2,
                   {11, 12, 13, 15, 16, 17, 18},
                   {"Enc_Acorr", "Enom", "PsiF", "Fsmax"},
                   2,
                   {1186, 322}},
        LayoutCase{
            "vsc", 3, {6, 10, 11, 12, 13, 15, 16, 17, 18}, {"Lm", "Rr", "Fsmax"}, 4, {898, 527}},
        LayoutCase{"vio",
                   4,
                   {5, 10, 11, 12, 13, 15, 16, 17},
                   {"Enc_Acorr", "Enom", "PsiF", "Fsmax", "RS_Tcount", "TR_In"},
                   14,
                   {1071, 152}},
        LayoutCase{"vrShiftsFromForm", 6, {1, 4, 5, 6, 7, 8, 10}, {}, 9, {602, 99}},
        LayoutCase{"vsoKeepsTheForm", 5, {}, {}, 9, {754, 79}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(DiagramPage, RemovedRowIsReachedNeitherByRefreshNorByEdit) {
    LocaleGuard locale(russian);
    auto w = open(1, 1);
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->page->commitBlockRow(4, QStringLiteral("Enom")));
    EXPECT_FALSE(w->post(4, "Enom", "400"));
    EXPECT_EQ(w->value("Enom1"), QStringLiteral("380"));
    EXPECT_TRUE(w->block(4)->hasRow(QStringLiteral("Zp")));
}

TEST(DiagramPage, SynchronousDriveCallsLsTheStatorInductance) {
    auto vsc = open(3, 1);
    auto vic = open(2, 1);
    ASSERT_TRUE(vsc && vic);
    EXPECT_EQ(vsc->block(4)->row(QStringLiteral("Ls"))->hint,
              QStringLiteral("Индуктивность статора"));
    EXPECT_EQ(vic->block(4)->row(QStringLiteral("Ls"))->hint,
              QStringLiteral("Эквивалентная индуктивность рассеяния"));
}

TEST(DiagramPage, TypeWithoutLayoutRefreshesItsOwnBlockList) {
    LocaleGuard locale(russian);
    SchemaDocument doc;
    ASSERT_TRUE(doc.load(fixturePath()));
    doc.setInteger(QStringLiteral("SchemaType"), 5);
    // A type without trees: the page stands without a built editor.
    DiagramPage page(&doc, nullptr, SchemaType::Vso);
    EXPECT_EQ(page.blockList(16)->displayText(QStringLiteral("СС_Level_PS")),
              QStringLiteral("150"));
    EXPECT_EQ(page.blockList(1)->displayText(QStringLiteral("RS_Kp")), QString());
    page.refreshDiagram();
    EXPECT_EQ(page.blockList(1)->displayText(QStringLiteral("RS_Kp")), QStringLiteral("0,5"));
    EXPECT_EQ(page.blockList(14)->displayText(QStringLiteral("BR_K")), QStringLiteral("1,5"));
    // Blocks 6 and 16 are not in the list of type 5: they keep their form texts.
    EXPECT_EQ(page.blockList(6)->displayText(QStringLiteral("RegEDS_K_Ref")), QString());
    EXPECT_EQ(page.blockList(16)->displayText(QStringLiteral("СС_Level_PS")),
              QStringLiteral("150"));
}

// --- the whole tree --------------------------------------------------------------------------

TEST(DiagramPage, MainTreeRefreshReportsBadValuesAndGoesOn) {
    LocaleGuard locale(russian);
    MessageRecorder messages;
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    w->doc.setValue(QStringLiteral("RS_Kp1"), QStringLiteral("abc"));
    w->doc.setValue(QStringLiteral("ZI_Tr1"), QStringLiteral("4"));
    QSignalSpy refreshed(w->page.get(), &DiagramPage::mainTreeRefreshed);
    w->page->refreshMainTree();
    EXPECT_EQ(messages.texts(),
              (QStringList{QStringLiteral("Ошибка :\"abc\" не является числом"),
                           QStringLiteral("Ошибка : \"abc\" не является числом\n"
                                          "Имя параметра : Кп регулятора скорости")}));
    EXPECT_EQ(w->cell("ZI_Tr1", clnValue), QStringLiteral("4"));
    EXPECT_EQ(refreshed.count(), 1);
}

TEST(DiagramPage, MainTreeRefreshTakesNewDisplayUnits) {
    LocaleGuard locale(russian);
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->cell("Nrnom1", clnValue), QStringLiteral("1500"));
    w->doc.setInteger(QStringLiteral("Units_Nr"), 2);
    w->page->refreshMainTree();
    EXPECT_EQ(w->editor->displayUnits().speedIndex, 2);
    EXPECT_EQ(w->cell("Nrnom1", clnUnit), QStringLiteral("рад/с"));
    EXPECT_EQ(w->cell("Nrnom1", clnValue), QStringLiteral("157"));
    w->page->refreshDiagram();
    EXPECT_EQ(w->shown(4, "Nrnom"), QStringLiteral("157,08"));
}

// --- the chart -------------------------------------------------------------------------------

class ChartFolder {
public:
    ChartFolder() {
        QDir(m_dir.path()).mkpath(QStringLiteral("SysFiles"));
        ProgramFolder::setOverride(m_dir.path());
    }
    ~ChartFolder() { ProgramFolder::setOverride(QString()); }
    void write(const char* name, const QByteArray& content) {
        QFile f(m_dir.filePath(QStringLiteral("SysFiles/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

private:
    QTemporaryDir m_dir;
};

const QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="1600" height="850">
<rect x="10" y="10" width="100" height="50" fill="none" stroke="black"/></svg>)";

TEST(DiagramChart, TypeChartIsDrawnAndAMissingOneLeavesTheEmptyChart) {
    auto w = open(2, 1);
    ASSERT_TRUE(w);
    {
        ChartFolder folder;
        folder.write("Chart_VIC.flc", svg);
        DiagramPage page(&w->doc, w->editor.get(), SchemaType::Vic);
        EXPECT_TRUE(page.isChartLoaded());
        EXPECT_TRUE(page.chartPath().endsWith(QStringLiteral("Chart_VIC.flc")));
        EXPECT_EQ(page.chart()->size(), QSize(1600, 850));
        EXPECT_FALSE(page.grab().isNull());
    }
    {
        ChartFolder folder;
        folder.write("Chart_VIC.flc", "not a drawing");
        folder.write("Chart_Empty.flc", svg);
        DiagramPage page(&w->doc, w->editor.get(), SchemaType::Vic);
        EXPECT_FALSE(page.isChartLoaded());
        EXPECT_TRUE(page.chart()->isDrawing());
    }
    {
        ChartFolder folder;
        DiagramPage page(&w->doc, w->editor.get(), SchemaType::Vic);
        EXPECT_FALSE(page.isChartLoaded());
        EXPECT_FALSE(page.chart()->isDrawing());
        page.refreshDiagram();
        EXPECT_FALSE(page.grab().isNull());
    }
}

// --- the delivered templates -----------------------------------------------------------------

class DeliveredTemplateTest : public ::testing::TestWithParam<int> {};

TEST_P(DeliveredTemplateTest, EveryShownRowFindsItsValue) {
    const int type = GetParam();
    static const char* const files[] = {"", "def_SIO.stp", "def_VIC.stp", "def_VSC.stp",
                                        "def_VIO.stp"};
    const QString path =
        QStringLiteral(TORVANE_SOURCE_DIR "/SysFiles/") + QLatin1String(files[type]);
    if (!QFile::exists(path))
        GTEST_SKIP() << "no delivered template " << path.toStdString();
    for (const QLocale& locale : {russian, english}) {
        LocaleGuard guard(locale);
        MessageRecorder messages;
        SchemaDocument doc;
        QString error;
        ASSERT_TRUE(doc.load(path, &error)) << error.toStdString();
        SchemaEditor editor(&doc, SchemaTypes::fromCode(type));
        editor.setAccessLevel(AccessLevel::Setup);
        ASSERT_TRUE(editor.build(&error)) << error.toStdString();
        DiagramPage page(&doc, &editor, SchemaTypes::fromCode(type));
        page.refreshDiagram();
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
        const QString set = QString::number(doc.currParamSet());
        for (int n = 1; n <= 18; ++n) {
            if (page.blockPanel(n)->isHidden() || n == 12)
                continue;
            for (const QString& row : page.blockList(n)->rowNames()) {
                const bool common = doc.contains(row);
                EXPECT_TRUE(common || doc.contains(row + set))
                    << "type " << type << " block " << n << " row " << row.toStdString();
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Types, DeliveredTemplateTest, ::testing::Values(1, 2, 3, 4));

} // namespace

namespace {

// Edited at the setup level, which the delivered access codes of motor data ask for.
TEST(DeliveredTemplates, DiagramEdgeCases) {
    if (!QFile::exists(templatePath(2)) || !QFile::exists(templatePath(3)))
        GTEST_SKIP() << "no delivered templates";
    LocaleGuard locale(russian);
    MessageRecorder messages;

    auto set3 = openFile(templatePath(2), 2, 3, 0, 1, 2, values({{"ZI_Tr3", "7.5"}}));
    ASSERT_TRUE(set3);
    EXPECT_EQ(set3->shown(8, "ZI_Tr"), QStringLiteral("7,5"));
    ASSERT_TRUE(set3->post(8, "ZI_Tr", "12,5"));
    EXPECT_EQ(set3->value("ZI_Tr3"), QStringLiteral("12,5"));
    EXPECT_EQ(set3->cell("ZI_Tr3", clnValue), QStringLiteral("12,5"));

    auto speed = openFile(templatePath(2), 2, 2, 0, 1, 2, values({{"Nrnom2", "157.08"}}));
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed->shown(4, "Nrnom"), QStringLiteral("1500"));
    ASSERT_TRUE(speed->post(4, "Nrnom", "3000"));
    EXPECT_NEAR(speed->number("Nrnom2"), 314.159, 1e-3);
    ASSERT_TRUE(speed->post(6, "RegEDS_K_Ref", "1,1"));
    EXPECT_DOUBLE_EQ(speed->number("RegEDS_Ref2"), 418.0);
    EXPECT_EQ(speed->cell("RegEDS_Ref2", clnValue), QStringLiteral("418"));
    const QString before = speed->doc.dom().toString();
    ASSERT_TRUE(speed->post(12, "dxInspectorTextCurrencyRow1", "230"));
    EXPECT_EQ(speed->doc.dom().toString(), before);

    auto vsc = openFile(
        templatePath(3), 3, 1, 0, 0, 2,
        values({{"Enom1", "380"}, {"Zp1", "1"}, {"Nrnom1", "157.08"}, {"Enc_Acorr1", "90"}}));
    ASSERT_TRUE(vsc);
    EXPECT_EQ(vsc->shown(5, "Enc_Acorr"), QStringLiteral("1,57"));
    ASSERT_TRUE(vsc->post(4, "Zp", "2"));
    EXPECT_NEAR(vsc->number("PsiF1"), 0.98762, 1e-5);
    EXPECT_EQ(vsc->shown(4, "PsiF"), QStringLiteral("0,9876"));
    EXPECT_EQ(vsc->cell("PsiF1", clnValue), QStringLiteral("0,9876"));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();

    vsc->doc.setValue(QStringLiteral("RS_Kp1"), QStringLiteral("abc"));
    vsc->doc.setValue(QStringLiteral("RS_Ki1"), QStringLiteral("0.77"));
    vsc->doc.setValue(QStringLiteral("RS_max1"), QStringLiteral("17"));
    vsc->page->refreshDiagram();
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_EQ(messages.texts().at(1),
              QStringLiteral("Ошибка : \"abc\" не является числом\nИмя параметра : Кп рс"));
    EXPECT_EQ(vsc->shown(1, "RS_Ki"), QStringLiteral("0,77"));
    EXPECT_EQ(vsc->shown(1, "RS_max"), QStringLiteral("17"));
}

} // namespace

// The blocks are a second editor of the same values: what the tree keeps from a level, or a
// rule fixes, the blocks keep too.
TEST(DiagramPage, RowsFollowTheAccessCodeAndRuleOfTheirValue) {
    LocaleGuard locale(russian);
    auto w = open(2, 1, 0, 1, 1, values({}));
    ASSERT_TRUE(w);
    w->doc.element("ZI_Tt1").setAttribute("access", "200");
    w->doc.element("ZI_Tr1").setAttribute("RO", "1");
    w->editor->setAccessLevel(AccessLevel::User);
    w->page->applyAccess();
    EXPECT_FALSE(w->post(8, "ZI_Tt", "7")) << "a setup parameter at the user level";
    EXPECT_FALSE(w->post(8, "ZI_Tr", "7")) << "a value a rule fixes";

    w->editor->setAccessLevel(AccessLevel::Setup);
    w->page->applyAccess();
    EXPECT_TRUE(w->post(8, "ZI_Tt", "7"));
    EXPECT_EQ(w->value("ZI_Tt1"), QStringLiteral("7"));
    EXPECT_FALSE(w->post(8, "ZI_Tr", "7"));

    // The rights are those of the set shown.
    w->doc.setCurrParamSet(2);
    w->page->refreshDiagram();
    EXPECT_TRUE(w->post(8, "ZI_Tr", "8"));
    EXPECT_EQ(w->value("ZI_Tr2"), QStringLiteral("8"));
}

TEST(DiagramPage, ReferenceFollowsBlockEditsOfItsInputs) {
    LocaleGuard locale(russian);
    auto w = open(2, 1, 0, 1, 2);
    ASSERT_TRUE(w);
    QSignalSpy changed(w->editor.get(), &SchemaEditor::referenceChanged);
    ASSERT_TRUE(w->post(4, "Nrmax", "1200"));
    EXPECT_GE(changed.count(), 1);
    EXPECT_NEAR(w->editor->referenceState().maximum, 1200.0, 0.01)
        << "the reference maximum is the active set's Nrmax in the reference unit";
    changed.clear();
    ASSERT_TRUE(w->post(8, "ZI_Tr", "3"));
    EXPECT_EQ(changed.count(), 0) << "other rows leave the reference alone";
}
