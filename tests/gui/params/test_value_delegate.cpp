// The value column's editors: which row gets which editor, the number editor's set-up, the
// empty-entry warning and the refusal of entries that are not numbers.
#include "gui/params/editor_views.h"
#include "message_recorder.h"
#include "support/schema_fixture.h"

#include "gui/params/date_editor.h"
#include "gui/params/param_tree.h"
#include "gui/params/value_delegate.h"
#include "params/number_entry.h"
#include "params/schema_editor.h"
#include "params/tree_columns.h"

#include <QComboBox>
#include <QDomElement>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QValidator>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        SchemaFixture f;
        f.main =
            QStringLiteral("<Group Type=\"0\"/>\n"
                           "<Member Type=\"4\" Parent=\"Group\">m</Member>\n"
                           "<Flag Type=\"1\"></Flag>\n"
                           "<Choice Type=\"2\" Items=\"x;y;z\">y</Choice>\n"
                           "<Text Type=\"4\">t</Text>\n"
                           "<Index Type=\"5\" Items=\"A;B\">0</Index>\n"
                           "<Twice Type=\"5\" Items=\"###;Пуск;###\">0</Twice>\n"
                           "<Day Type=\"6\">3/5/2024</Day>\n"
                           "<Clock Type=\"7\">10:20:30 AM</Clock>\n"
                           "<NoType Type=\"\">1</NoType>\n"
                           "<Level1 Type=\"4\" access=\"111\">a</Level1>\n"
                           "<Level2 Type=\"4\" access=\"112\">a</Level2>\n"
                           "<Never Type=\"4\" access=\"10000\">a</Never>\n"
                           "<Fixed Type=\"4\" RO=\"1\">a</Fixed>\n") +
            numberXml("Speed", "104.72", R"(Unit="рад/с" DecPl="0" Min="10" Max="200" Dimen="1")") +
            numberXml("Loose", "1", R"(DecPl="3")") +
            numberXml("NoDecPl", "1", R"(DecPl="2" Max="-5")");
        s = buildSchema(f);
        ASSERT_TRUE(s.ok) << s.error.toStdString();
        tree = EditorViews::of(s.editor.get())->tree(TreeKind::Main);
        delegate = qobject_cast<ValueDelegate*>(tree->itemDelegateForColumn(clnValue));
        ASSERT_NE(delegate, nullptr);
        s.editor->setAccessLevel(AccessLevel::Setup);
    }

    QModelIndex valueIndex(const char* name) const {
        return tree->cellIndex(s.row(name), clnValue);
    }
    std::unique_ptr<QWidget> editorFor(const char* name) {
        QStyleOptionViewItem option;
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(tree->viewport(), option, valueIndex(name)));
        if (editor)
            delegate->setEditorData(editor.get(), valueIndex(name));
        return editor;
    }
    void post(QWidget* editor, const char* name) {
        delegate->setModelData(editor, tree->model(), valueIndex(name));
    }

    BuiltSchema s;
    ParamTree* tree = nullptr;
    ValueDelegate* delegate = nullptr;
    MessageRecorder recorder;
};

TEST_F(DelegateTest, EditorKindPerRowType) {
    EXPECT_EQ(editorFor("Group"), nullptr);
    EXPECT_EQ(editorFor("Params"), nullptr); // type 0 heading
    EXPECT_EQ(editorFor("NoType"), nullptr);
    EXPECT_EQ(editorFor("Flag"), nullptr); // toggled in place
    EXPECT_NE(qobject_cast<QLineEdit*>(editorFor("Member").get()), nullptr);
    EXPECT_NE(qobject_cast<QLineEdit*>(editorFor("Text").get()), nullptr);
    EXPECT_NE(qobject_cast<QLineEdit*>(editorFor("Speed").get()), nullptr);
    EXPECT_NE(qobject_cast<DateEditor*>(editorFor("Day").get()), nullptr);
    EXPECT_NE(qobject_cast<QTimeEdit*>(editorFor("Clock").get()), nullptr);

    auto choice = editorFor("Choice");
    auto* combo = qobject_cast<QComboBox*>(choice.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), "y");
    auto index = editorFor("Index");
    combo = qobject_cast<QComboBox*>(index.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), "B");
}

TEST_F(DelegateTest, ReadOnlyRowsGetNoEditor) {
    struct Case {
        const char* name;
        int level;
        bool editable;
    };
    const Case cases[] = {{"Level1", 0, false}, {"Level1", 1, true}, {"Level2", 1, false},
                          {"Level2", 2, true},  {"Never", 3, false}, {"Fixed", 3, false},
                          {"Text", 0, true}};
    for (const Case& c : cases) {
        s.editor->setAccessLevel(static_cast<AccessLevel>(c.level));
        EXPECT_EQ(editorFor(c.name) != nullptr, c.editable) << c.name << " level " << c.level;
        EXPECT_EQ(delegate->isEditable(valueIndex(c.name)), c.editable) << c.name;
    }
}

TEST_F(DelegateTest, OnlyTheValueColumnOpensAnEditor) {
    tree->setCurrentRow(s.row("Text"), clnValue);
    tree->edit(valueIndex("Text"));
    EXPECT_NE(tree->indexWidget(valueIndex("Text")), nullptr);
    tree->setCurrentRow(s.row("Member"), clnValue);
    const QModelIndex name = tree->cellIndex(s.row("Member"), clnName);
    tree->edit(name);
    EXPECT_EQ(tree->indexWidget(name), nullptr);
    s.editor->setAccessLevel(AccessLevel::Basic);
    tree->edit(valueIndex("Level2"));
    EXPECT_EQ(tree->indexWidget(valueIndex("Level2")), nullptr);
    // The monitor tree is for reading only.
    ParamTree* monitor = EditorViews::of(s.editor.get())->tree(TreeKind::Monitor);
    const QModelIndex monitorValue = monitor->cellIndex(monitor->rows()->topLevelRow(0), clnValue);
    monitor->edit(monitorValue);
    EXPECT_EQ(monitor->indexWidget(monitorValue), nullptr);
}

TEST_F(DelegateTest, ChoicePostsSelection) {
    // An indexed choice stores the position picked, also when two lines read alike.
    struct Case {
        const char* name;
        int pick;
        const char* stored;
        const char* cell;
    };
    const Case cases[] = {
        {"Index", 1, "1", "B"},    {"Index", 0, "0", "A"},  {"Twice", 2, "2", "###"},
        {"Twice", 1, "1", "Пуск"}, {"Choice", 2, "z", "z"}, {"Choice", 0, "x", "x"},
    };
    for (const Case& c : cases) {
        auto editor = editorFor(c.name);
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(combo, nullptr) << c.name;
        combo->setCurrentIndex(c.pick);
        post(combo, c.name);
        EXPECT_EQ(s.value(c.name), QString::fromUtf8(c.stored)) << c.name << " " << c.pick;
        EXPECT_EQ(s.cell(c.name, clnValue), QString::fromUtf8(c.cell)) << c.name << " " << c.pick;
    }
}

TEST_F(DelegateTest, NumberEditorConfiguration) {
    const NumberEditConfig speed = NumberEntry::configFor(s.doc->element("Speed"), 30.0 / M_PI);
    EXPECT_NEAR(speed.minimum, 10 * 30.0 / M_PI, 1e-9);
    EXPECT_NEAR(speed.maximum, 200 * 30.0 / M_PI, 1e-9);
    EXPECT_EQ(speed.decimals, 0);
    EXPECT_EQ(speed.displayFormat, "0.;-0.");
    QDomElement bare = s.doc->element("Loose");
    bare.removeAttribute("DecPl");
    const NumberEditConfig loose = NumberEntry::configFor(bare, 1.0);
    EXPECT_EQ(loose.decimals, 5);
    EXPECT_EQ(loose.displayFormat, "0.#####;-0.#####");
    EXPECT_EQ(loose.minimum, -1.7e308);
    EXPECT_EQ(loose.maximum, 1.7e308);
}

TEST_F(DelegateTest, NumberEditorAcceptsOnlyNumberCharactersAndDecimals) {
    auto editor = editorFor("Loose");
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(edit, nullptr);
    const QValidator* validator = edit->validator();
    ASSERT_NE(validator, nullptr);
    struct Case {
        const char* text;
        bool acceptable;
    };
    const Case cases[] = {{"1.234", true}, {"-1,5", true}, {"1.2345", false},
                          {"abc", false},  {"1e5", false}, {"+7", true}};
    // A cell shown with more decimals than the editor holds opens rounded, as valid input.
    s.row("Loose")->setText(clnValue, "1.23456");
    delegate->setEditorData(edit, valueIndex("Loose"));
    EXPECT_EQ(edit->text(), "1.235");
    EXPECT_TRUE(edit->hasAcceptableInput());
    for (const Case& c : cases) {
        QString text = QString::fromUtf8(c.text);
        int pos = 0;
        EXPECT_EQ(validator->validate(text, pos) == QValidator::Acceptable, c.acceptable) << c.text;
    }
}

TEST_F(DelegateTest, EmptyNumberWarnsAndUsesMinimum) {
    auto editor = editorFor("Speed");
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "1000");
    edit->clear();
    post(edit, "Speed");
    ASSERT_EQ(recorder.entries.size(), 1);
    EXPECT_EQ(recorder.entries.at(0).kind, MessageSink::Kind::Warning);
    EXPECT_EQ(recorder.entries.at(0).text,
              "Внимание! Поле ввода не может быть пустым. Будет использовано минимальное "
              "допустимое значение.");
    // Min x factor is not a multiple of the step: snapped, then clamped back up to Min.
    EXPECT_NEAR(s.number("Speed"), 10.0, 1e-9);
}

TEST_F(DelegateTest, EmptyNumberWithoutMinimumUsesZeroWithinMaximum) {
    auto editor = editorFor("NoDecPl");
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(edit, nullptr);
    edit->setText("  ");
    post(edit, "NoDecPl");
    EXPECT_EQ(recorder.entries.size(), 1);
    EXPECT_EQ(s.value("NoDecPl"), "-5");
}

TEST_F(DelegateTest, NotANumberIsRefusedWithMessage) {
    auto editor = editorFor("Loose");
    auto* edit = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(edit, nullptr);
    for (const char* entry : {"-", ",", "+"}) {
        recorder.clear();
        edit->setText(entry);
        post(edit, "Loose");
        ASSERT_EQ(recorder.entries.size(), 1) << entry;
        EXPECT_EQ(recorder.entries.at(0).kind, MessageSink::Kind::Error);
        EXPECT_TRUE(recorder.entries.at(0).text.contains("не является числом")) << entry;
        EXPECT_EQ(s.value("Loose"), "1");
        EXPECT_EQ(s.cell("Loose", clnValue), "1");
    }
    edit->setText("2,5");
    post(edit, "Loose");
    EXPECT_EQ(s.value("Loose"), "2.5");
}

TEST_F(DelegateTest, CheckBoxTogglesOnClick) {
    const QModelIndex index = valueIndex("Flag");
    QStyleOptionViewItem option;
    option.rect = tree->visualRect(index);
    if (option.rect.isEmpty())
        option.rect = QRect(0, 0, 50, 20);
    QMouseEvent click(QEvent::MouseButtonRelease, QPointF(option.rect.center()),
                      QPointF(option.rect.center()), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    auto* base = static_cast<QAbstractItemDelegate*>(delegate);
    EXPECT_TRUE(base->editorEvent(&click, tree->model(), option, index));
    EXPECT_EQ(s.value("Flag"), "1"); // empty counted as unchecked
    EXPECT_TRUE(base->editorEvent(&click, tree->model(), option, index));
    EXPECT_EQ(s.value("Flag"), "0");
    s.editor->setAccessLevel(AccessLevel::Basic);
    s.doc->element("Flag").setAttribute("access", "2");
    QSignalSpy notices(s.editor.get(), &SchemaEditor::notice);
    EXPECT_FALSE(base->editorEvent(&click, tree->model(), option, index));
    EXPECT_EQ(s.value("Flag"), "0");
    // Locked: the user is told which level may change it.
    ASSERT_EQ(notices.count(), 1);
    EXPECT_TRUE(notices[0][0].toString().contains(QStringLiteral("«Пользователь»")))
        << notices[0][0].toString().toStdString();
}

TEST_F(DelegateTest, DateAndTimeEditors) {
    auto editor = editorFor("Day");
    auto* date = qobject_cast<DateEditor*>(editor.get());
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->date(), QDate(2024, 3, 5));
    date->dateEdit()->setDate(QDate(2025, 12, 31));
    post(date, "Day");
    EXPECT_EQ(s.value("Day"), "12/31/2025");
    date->clear();
    post(date, "Day");
    EXPECT_EQ(s.value("Day"), "");
    date->setToday();
    post(date, "Day");
    EXPECT_EQ(s.value("Day"), QLocale().toString(QDate::currentDate(), "M/d/yyyy"));

    auto timeEditor = editorFor("Clock");
    auto* time = qobject_cast<QTimeEdit*>(timeEditor.get());
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->time(), QTime(10, 20, 30));
    time->setTime(QTime(23, 5, 1));
    post(time, "Clock");
    EXPECT_EQ(s.value("Clock"), "11:05:01 PM");
}

// Typed into the tree's editor key by key: an entry past a limit is taken at the limit and the
// status bar is told the value as the row shows it; an entry at the step the range text names
// is kept whole.
TEST(DelegateEntry, ClampIsToldAndStepIsKept) {
    LocaleScope locale{QLocale(QLocale::Russian)};
    MessageRecorder recorder;
    SchemaFixture f;
    f.main = numberXml("Limited", "100", R"(DecPl="0" Min="0" Max="3000")") +
             numberXml("Hundredths", "1", R"(DecPl="2" Min="0" Max="10")") +
             numberXml("Speed", "10", R"(Unit="об/мин" DecPl="1" Min="0" Max="157.07963267949")");
    BuiltSchema s = buildSchema(f);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    s.editor->setAccessLevel(AccessLevel::Setup);
    ParamTree* tree = EditorViews::of(s.editor.get())->tree(TreeKind::Main);
    auto* delegate = qobject_cast<ValueDelegate*>(tree->itemDelegateForColumn(clnValue));
    ASSERT_NE(delegate, nullptr);
    QSignalSpy notices(s.editor.get(), &SchemaEditor::notice);
    auto type = [&](const char* name, const char* keys) {
        const QModelIndex index = tree->cellIndex(s.row(name), clnValue);
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), index));
        auto* edit = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_NE(edit, nullptr) << name;
        delegate->setEditorData(edit, index);
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromUtf8(keys));
        delegate->setModelData(edit, tree->model(), index);
    };

    EXPECT_EQ(s.cell("Hundredths", clnRange), "0 .. 10 , шаг 0,01");
    type("Hundredths", "2,55");
    EXPECT_EQ(s.cell("Hundredths", clnValue), "2,55");
    EXPECT_DOUBLE_EQ(s.number("Hundredths"), 2.55);
    EXPECT_EQ(notices.count(), 0);

    type("Limited", "5000");
    EXPECT_EQ(s.cell("Limited", clnValue), "3000");
    EXPECT_EQ(s.number("Limited"), 3000.0);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.takeFirst().at(0).toString(), "Значение ограничено диапазоном: 3000");

    // A speed limit of 157.07963267949 rad/s is 1500 об/мин as the row shows it.
    type("Speed", "2000");
    EXPECT_EQ(s.cell("Speed", clnValue), "1500");
    EXPECT_NEAR(s.number("Speed"), 157.07963267949, 1e-9);
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.takeFirst().at(0).toString(), "Значение ограничено диапазоном: 1500");
    EXPECT_TRUE(recorder.entries.isEmpty());
}

// The number editor hands over the value it read, not a text of it: the minimum an empty entry
// stands for is the minimum itself, in every display unit, so it is neither told as clamped nor
// stored a hair off. (1 rad/s is 9.549296585513721 об/мин, whose 15-digit text lies below it.)
TEST(DelegateEntry, EmptyEntryTakesTheMinimumItself) {
    LocaleScope locale{QLocale(QLocale::Russian)};
    MessageRecorder recorder;
    SchemaFixture f;
    f.main = numberXml("Speed", "10", R"(Unit="рад/с" DecPl="1" Min="1" Max="200")") +
             numberXml("Tenth", "5", R"(DecPl="3" Min="0.1" Max="10")");
    BuiltSchema s = buildSchema(f);
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    s.editor->setAccessLevel(AccessLevel::Setup);
    ParamTree* tree = EditorViews::of(s.editor.get())->tree(TreeKind::Main);
    auto* delegate = qobject_cast<ValueDelegate*>(tree->itemDelegateForColumn(clnValue));
    ASSERT_NE(delegate, nullptr);
    QSignalSpy notices(s.editor.get(), &SchemaEditor::notice);
    for (const char* name : {"Speed", "Tenth"}) {
        const QModelIndex index = tree->cellIndex(s.row(name), clnValue);
        std::unique_ptr<QWidget> editor(
            delegate->createEditor(tree->viewport(), QStyleOptionViewItem(), index));
        auto* edit = qobject_cast<QLineEdit*>(editor.get());
        ASSERT_NE(edit, nullptr) << name;
        delegate->setEditorData(edit, index);
        edit->clear();
        delegate->setModelData(edit, tree->model(), index);
    }
    EXPECT_DOUBLE_EQ(s.number("Speed"), 1.0);
    EXPECT_DOUBLE_EQ(s.number("Tenth"), 0.1);
    EXPECT_EQ(notices.count(), 0);
    EXPECT_EQ(recorder.entries.size(), 2); // the empty-entry warnings only
}

} // namespace
