// The property list of the diagram blocks: display formats, editors, posting, the header.
#include "gui/params/diagram_property_list.h"
#include "params/diagram_number_format.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) : m_previous(QLocale()) {
        QLocale::setDefault(locale);
    }
    ~LocaleGuard() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

struct FormatCase {
    const char* label;
    double value;
    const char* pattern;
    bool comma;
    const char* expected;
};

class DisplayFormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(DisplayFormatTest, Text) {
    const FormatCase& c = GetParam();
    LocaleGuard locale(c.comma ? russian : english);
    EXPECT_EQ(DiagramNumberFormat::format(c.value, QString::fromUtf8(c.pattern)).toStdString(),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, DisplayFormatTest,
    ::testing::Values(FormatCase{"optionalDecimalsDropped", 1500.0042202, "###0.##", true, "1500"},
                      FormatCase{"roundedToPattern", 1.5707963, "###0.##", true, "1,57"},
                      FormatCase{"pointLocale", 1.5707963, "###0.##", false, "1.57"},
                      FormatCase{"trailingZerosDropped", 0.5, "###0.#####", true, "0,5"},
                      FormatCase{"requiredDecimalsKept", 1234.5, "0.00", false, "1234.50"},
                      FormatCase{"negativeSection", -0.25, "###0.#####;-###0.#####", true, "-0,25"},
                      FormatCase{"negativeSectionOwnDigits", -1.23456, "###0.#####;-###0.###",
                                 false, "-1.235"},
                      FormatCase{"negativeWithoutSection", -3.0, "#0", false, "-3"},
                      FormatCase{"negativeRoundingToZero", -0.001, "###0.##", false, "0"},
                      FormatCase{"literalSuffix", 110.0, "##0.##%", false, "110%"},
                      FormatCase{"fourDecimals", 0.98761, "###0.####", true, "0,9876"},
                      FormatCase{"noDecimals", 417.99, "###0", false, "418"},
                      FormatCase{"largeNumber", 12345678.0, "###0.##", false, "12345678"}),
    [](const auto& info) { return std::string(info.param.label); });

DiagramProperty numberRow(const QString& name, double min, double max, bool readOnly = false) {
    DiagramProperty p;
    p.name = name;
    p.caption = QStringLiteral("Кп ") + name;
    p.hint = QStringLiteral("Подсказка ") + name;
    p.displayFormat = QStringLiteral("###0.##");
    p.decimals = 2;
    p.minimum = min;
    p.maximum = max;
    p.readOnly = readOnly;
    p.text = QStringLiteral("1");
    return p;
}

DiagramProperty pickRow(const QString& name) {
    DiagramProperty p;
    p.name = name;
    p.caption = name;
    p.kind = DiagramProperty::Kind::PickList;
    p.items = QStringList{QStringLiteral("Выкл."), QStringLiteral("Вкл.")};
    p.text = QStringLiteral("Выкл.");
    return p;
}

struct ListFixture : ::testing::Test {
    LocaleGuard locale{russian};
    DiagramPropertyList list;

    void SetUp() override {
        list.setHeaderCaption(QStringLiteral("Параметры"));
        list.setCaptionWidth(60);
        list.addRow(numberRow(QStringLiteral("A"), 0, 100));
        list.addRow(pickRow(QStringLiteral("B")));
        list.addRow(numberRow(QStringLiteral("C"), -1, 1, true));
        list.resize(200, 120);
    }
};

TEST_F(ListFixture, RowsShowCaptionFormattedValueAndHint) {
    list.setText(QStringLiteral("A"), QStringLiteral("12,3456"));
    QTreeWidgetItem* a = list.rowItem(QStringLiteral("A"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(0), QStringLiteral("Кп A"));
    EXPECT_EQ(list.displayText(QStringLiteral("A")), QStringLiteral("12,35"));
    EXPECT_EQ(list.text(QStringLiteral("A")), QStringLiteral("12,3456"));
    EXPECT_EQ(a->toolTip(1), QStringLiteral("Подсказка A"));
    list.setHint(QStringLiteral("A"), QStringLiteral("другая"));
    EXPECT_EQ(a->toolTip(0), QStringLiteral("другая"));
    EXPECT_EQ(list.headerItem()->text(0), QStringLiteral("Параметры"));
    EXPECT_EQ(list.columnWidth(0), 60);
}

TEST_F(ListFixture, PostingKeepsNumbersInsideLimitsAndRefusesWhatIsNoValue) {
    QSignalSpy edited(&list, &DiagramPropertyList::rowEdited);
    EXPECT_TRUE(list.postText(QStringLiteral("A"), QStringLiteral("150")));
    EXPECT_EQ(list.text(QStringLiteral("A")), QStringLiteral("100"));
    EXPECT_TRUE(list.postText(QStringLiteral("A"), QStringLiteral("-5")));
    EXPECT_EQ(list.text(QStringLiteral("A")), QStringLiteral("0"));
    EXPECT_TRUE(list.postText(QStringLiteral("A"), QStringLiteral("12,5")));
    EXPECT_EQ(list.text(QStringLiteral("A")), QStringLiteral("12,5"));
    EXPECT_TRUE(list.postText(QStringLiteral("B"), QStringLiteral("Вкл.")));

    EXPECT_FALSE(list.postText(QStringLiteral("A"), QStringLiteral("abc")));
    EXPECT_FALSE(list.postText(QStringLiteral("A"), QString()));
    EXPECT_FALSE(list.postText(QStringLiteral("B"), QStringLiteral("Да")));
    EXPECT_FALSE(list.postText(QStringLiteral("C"), QStringLiteral("0,5"))); // read-only row
    EXPECT_FALSE(list.postText(QStringLiteral("X"), QStringLiteral("1")));
    EXPECT_EQ(list.text(QStringLiteral("A")), QStringLiteral("12,5"));

    ASSERT_EQ(edited.count(), 4);
    EXPECT_EQ(edited.at(0).at(0).toString(), QStringLiteral("A"));
    EXPECT_EQ(edited.at(0).at(1).toString(), QStringLiteral("100"));
    EXPECT_EQ(edited.at(3).at(1).toString(), QStringLiteral("Вкл."));
}

TEST_F(ListFixture, ReadOnlyListRefusesEveryRow) {
    list.setReadOnly(true);
    EXPECT_FALSE(list.isRowEditable(QStringLiteral("A")));
    EXPECT_FALSE(list.postText(QStringLiteral("A"), QStringLiteral("2")));
    EXPECT_FALSE(list.postText(QStringLiteral("B"), QStringLiteral("Вкл.")));
    list.setReadOnly(false);
    EXPECT_TRUE(list.isRowEditable(QStringLiteral("A")));
    EXPECT_FALSE(list.isRowEditable(QStringLiteral("C")));
}

TEST_F(ListFixture, RemovedRowIsGone) {
    EXPECT_TRUE(list.removeRow(QStringLiteral("B")));
    EXPECT_FALSE(list.removeRow(QStringLiteral("B")));
    EXPECT_EQ(list.rowNames(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
    EXPECT_EQ(list.headerItem()->childCount(), 2);
    EXPECT_FALSE(list.postText(QStringLiteral("B"), QStringLiteral("Вкл.")));
}

TEST_F(ListFixture, NumberEditorHasTheRowsDecimalsAndLimitsAndPostsOnEnter) {
    list.show();
    QSignalSpy edited(&list, &DiagramPropertyList::rowEdited);
    list.setCurrentItem(list.rowItem(QStringLiteral("A")), 1);
    // Moving onto a value opens its editor.
    auto* edit = list.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    edit->selectAll();
    // The row's two decimals: a third one is not taken.
    QTest::keyClicks(edit, QStringLiteral("42,257"));
    EXPECT_EQ(edit->text(), QStringLiteral("42,25"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited.count() == 1; }, 2000));
    EXPECT_EQ(edited.at(0).at(1).toString(), QStringLiteral("42,25"));
    EXPECT_EQ(list.displayText(QStringLiteral("A")), QStringLiteral("42,25"));

    // Above the row's maximum the maximum is posted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor
    list.setCurrentItem(list.rowItem(QStringLiteral("B")), 1);
    list.setCurrentItem(list.rowItem(QStringLiteral("A")), 1);
    edit = list.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("150"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edited.count() == 2; }, 2000));
    EXPECT_EQ(edited.at(1).at(1).toString(), QStringLiteral("100"));
}

TEST_F(ListFixture, PickListPostsTheChosenItemAtOnce) {
    list.show();
    QSignalSpy edited(&list, &DiagramPropertyList::rowEdited);
    list.setCurrentItem(list.rowItem(QStringLiteral("B")), 1);
    auto* combo = list.viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited.at(0).at(1).toString(), QStringLiteral("Вкл."));
}

TEST_F(ListFixture, NoEditorForReadOnlyRowsOrList) {
    list.show();
    list.setCurrentItem(list.rowItem(QStringLiteral("C")), 1);
    EXPECT_EQ(list.viewport()->findChild<QLineEdit*>(), nullptr);
    list.setReadOnly(true);
    list.setCurrentItem(list.rowItem(QStringLiteral("A")), 1);
    EXPECT_EQ(list.viewport()->findChild<QLineEdit*>(), nullptr);
    list.setReadOnly(false);
    list.setCurrentItem(list.rowItem(QStringLiteral("B")), 1);
    list.setCurrentItem(list.rowItem(QStringLiteral("A")), 1);
    EXPECT_NE(list.viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(ListFixture, ClickOnHeaderTogglesItWithoutSelectingIt) {
    list.show();
    QSignalSpy toggled(&list, &DiagramPropertyList::headerToggled);
    ASSERT_TRUE(list.isHeaderExpanded());
    const QRect header = list.visualItemRect(list.headerItem());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, header.center());
    EXPECT_FALSE(list.isHeaderExpanded());
    EXPECT_TRUE(list.visualItemRect(list.rowItem(QStringLiteral("A"))).isEmpty());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, header.center());
    EXPECT_TRUE(list.isHeaderExpanded());
    ASSERT_EQ(toggled.count(), 2);
    EXPECT_FALSE(toggled.at(0).at(0).toBool());
    EXPECT_TRUE(toggled.at(1).at(0).toBool());
    EXPECT_TRUE(list.selectedItems().isEmpty());
}

} // namespace
