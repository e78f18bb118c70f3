// Leaving an editor is not an edit, in the parameter tree and in the diagram's blocks: an
// editor opened the way the user opens it (a click on the selected tree row, a plain click on
// a block value) and left by a click on another row, by Escape, Enter or focus loss stores
// nothing, marks nothing and sends nothing. What the user typed or picked is committed.
#include "gui/params/editor_views.h"
#include "message_recorder.h"
#include "support/diagram_window.h"
#include "support/fake_drive_seam.h"
#include "support/schema_fixture.h"

#include "gui/params/date_editor.h"
#include "gui/params/param_tree.h"
#include "params/tree_columns.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QStyleHints>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

namespace {

const QLocale russian(QLocale::Russian, QLocale::Russia);
const QLocale english(QLocale::English, QLocale::UnitedStates);

enum class Leave { OtherRow, Escape, FocusLoss, Enter };
const Leave everyWay[] = {Leave::OtherRow, Leave::Escape, Leave::FocusLoss, Leave::Enter};

const char* leaveName(Leave how) {
    switch (how) {
    case Leave::OtherRow:
        return "click on another row";
    case Leave::Escape:
        return "Escape";
    case Leave::FocusLoss:
        return "focus loss";
    case Leave::Enter:
        return "Enter";
    }
    return "";
}

// The parameter tree of a built schema in a shown window, beside a field that can take the
// focus away, online with a recording drive seam.
class TreeWindow {
public:
    explicit TreeWindow(BuiltSchema& schema) : s(schema) {
        tree = EditorViews::of(s.editor.get())->tree(TreeKind::Main);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(tree);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.resize(900, 700);
        tree->setColumnWidth(clnName, 250);
        tree->setColumnWidth(clnValue, 200);
        tree->expandAll();
        s.editor->setDriveSeam(&seam);
        // A click on the selected row opens its editor once no double click can follow.
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(80);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~TreeWindow() {
        QGuiApplication::styleHints()->setMouseDoubleClickInterval(savedDoubleClickInterval);
        s.editor->setDriveSeam(nullptr);
        // The editor owns the tree again.
        tree->setParent(nullptr);
    }

    QModelIndex valueIndex(const QString& name) const {
        return tree->cellIndex(s.row(name), clnValue);
    }
    QPoint cellCentre(const QString& name, int column) {
        ParameterRow* row = s.row(name);
        tree->scrollToRow(row);
        return tree->visualRect(tree->cellIndex(row, column)).center();
    }
    // Selects the row, then clicks its value as the user does to open the editor.
    QWidget* openEditor(const QString& name) {
        tree->setFocus();
        tree->setCurrentRow(s.row(name), clnValue);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cellCentre(name, clnValue));
        const QModelIndex index = valueIndex(name);
        if (!QTest::qWaitFor([&] { return tree->indexWidget(index) != nullptr; }, 3000))
            return nullptr;
        QWidget* editor = tree->indexWidget(index);
        EXPECT_TRUE(QTest::qWaitFor([&] { return editorHasFocus(editor); }, 1000));
        return editor;
    }
    bool editorHasFocus(QWidget* editor) const {
        for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
            if (w == editor)
                return true;
        }
        return false;
    }
    void leave(const QString& name, Leave how, const QString& otherRow) {
        QWidget* editor = tree->indexWidget(valueIndex(name));
        ASSERT_NE(editor, nullptr) << name.toStdString();
        switch (how) {
        case Leave::OtherRow:
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cellCentre(otherRow, clnName));
            break;
        case Leave::Escape:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            break;
        case Leave::FocusLoss:
            other->setFocus(Qt::MouseFocusReason);
            break;
        case Leave::Enter:
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            break;
        }
        const QModelIndex index = valueIndex(name);
        EXPECT_TRUE(QTest::qWaitFor([&] { return tree->indexWidget(index) == nullptr; }, 3000))
            << name.toStdString() << " editor still open after " << leaveName(how);
        QCoreApplication::processEvents();
    }

    int savedDoubleClickInterval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    BuiltSchema& s;
    QWidget window;
    ParamTree* tree = nullptr;
    QLineEdit* other = nullptr;
    FakeDriveSeam seam;
};

// --- a glance at a delivered template ------------------------------------------------------

struct GlanceCase {
    const char* row;
    const char* otherRow;
};

// A number, a speed setting shown unrounded (its editor opens with the rounded value) and an
// indexed choice.
const GlanceCase glances[] = {
    {"TR_Kp1", "TR_Ki1"},
    {"TR_UPmax1", "TR_Kd1"},
    {"TR_In1", "TR_Kp1"},
};

class TreeGlance : public ::testing::TestWithParam<bool> {};

TEST_P(TreeGlance, OpeningAndLeavingAnEditorChangesNothing) {
    const bool immediate = GetParam();
    QLocale::setDefault(russian);
    MessageRecorder messages;
    BuiltSchema s = buildSchemaFromXml(readDeliveredTemplate(2), SchemaTypes::fromCode(2));
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    s.editor->setAccessLevel(AccessLevel::Setup);
    TreeWindow w(s);
    w.seam.immediate = immediate;
    QSignalSpy modified(s.editor.get(), &SchemaEditor::modified);
    QSignalSpy edited(s.editor.get(), &SchemaEditor::editedRowsChanged);
    const QByteArray before = s.doc->dom().toByteArray();
    const QString upmaxShown = s.cell("TR_UPmax1", clnValue);

    for (const GlanceCase& c : glances) {
        for (Leave how : everyWay) {
            const QString name = QString::fromUtf8(c.row);
            const QString shown = s.cell(name, clnValue);
            ASSERT_NE(w.openEditor(name), nullptr) << c.row << " " << leaveName(how);
            w.leave(name, how, QString::fromUtf8(c.otherRow));
            EXPECT_EQ(s.cell(name, clnValue), shown) << c.row << " " << leaveName(how);
            EXPECT_TRUE(w.seam.written.isEmpty()) << c.row << " " << leaveName(how);
            EXPECT_TRUE(s.editor->editedRows().isEmpty()) << c.row << " " << leaveName(how);
            EXPECT_EQ(modified.count(), 0) << c.row << " " << leaveName(how);
        }
    }
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(s.cell("TR_UPmax1", clnValue), upmaxShown);
    EXPECT_EQ(s.doc->dom().toByteArray(), before);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    QLocale::setDefault(english);
}

INSTANTIATE_TEST_SUITE_P(WritingMode, TreeGlance, ::testing::Values(true, false),
                         [](const auto& info) {
                             return std::string(info.param ? "Immediate" : "Deferred");
                         });

TEST(TreeEntry, TypedNumberAndPickedChoiceAreCommittedWhicheverWayTheEditorIsLeft) {
    QLocale::setDefault(russian);
    MessageRecorder messages;
    BuiltSchema s = buildSchemaFromXml(readDeliveredTemplate(2), SchemaTypes::fromCode(2));
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    s.editor->setAccessLevel(AccessLevel::Setup);
    TreeWindow w(s);

    // Typed over the shown value, then another row clicked.
    auto* edit = qobject_cast<QLineEdit*>(w.openEditor("TR_Kp1"));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "2,5");
    w.leave("TR_Kp1", Leave::OtherRow, "TR_Ki1");
    EXPECT_DOUBLE_EQ(s.number("TR_Kp1"), 2.5);
    EXPECT_EQ(w.seam.written, QStringList{"TR_Kp1"});

    // Typed, then the focus went elsewhere.
    edit = qobject_cast<QLineEdit*>(w.openEditor("TR_Ki1"));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, "7");
    w.leave("TR_Ki1", Leave::FocusLoss, "");
    EXPECT_DOUBLE_EQ(s.number("TR_Ki1"), 7.0);
    EXPECT_EQ(w.seam.written, (QStringList{"TR_Kp1", "TR_Ki1"}));

    // The speed setting opens rounded; a value typed over it is stored in rad/s.
    edit = qobject_cast<QLineEdit*>(w.openEditor("TR_UPmax1"));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "1500");
    edit->selectAll();
    QTest::keyClicks(edit, "3000");
    w.leave("TR_UPmax1", Leave::Enter, "");
    EXPECT_NEAR(s.number("TR_UPmax1"), 3000 * M_PI / 30, 1e-9);
    EXPECT_EQ(w.seam.written.last(), "TR_UPmax1");

    // A choice picked from the list is posted at once.
    auto* combo = qobject_cast<QComboBox*>(w.openEditor("TR_In1"));
    ASSERT_NE(combo, nullptr);
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(s.number("TR_In1"), 1);
    EXPECT_EQ(s.cell("TR_In1", clnValue), "Ar");
    EXPECT_EQ(w.seam.written.last(), "TR_In1");
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    QLocale::setDefault(english);
}

// --- every editor kind ---------------------------------------------------------------------

BuiltSchema kindsSchema() {
    SchemaFixture f;
    f.main = QStringLiteral("<Choice Type=\"2\" Items=\"x;y;z\">y</Choice>\n"
                            "<Text Type=\"4\">t</Text>\n"
                            "<Index Type=\"5\" Items=\"A;B\">0</Index>\n"
                            "<Day Type=\"6\">3/5/2024</Day>\n"
                            "<Clock Type=\"7\">10:20:30 AM</Clock>\n") +
             numberXml("Number", "1.23456", R"(DecPl="2" Min="0" Max="100")") +
             QStringLiteral("<Last Type=\"4\">end</Last>\n");
    return buildSchema(f);
}

TEST(TreeEditorKinds, EveryKindLeftUnchangedStoresNothing) {
    QLocale::setDefault(english);
    MessageRecorder messages;
    BuiltSchema s = kindsSchema();
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    s.editor->setAccessLevel(AccessLevel::Setup);
    TreeWindow w(s);
    w.seam.immediate = false; // deferred: an edit would set the edited mark
    const QByteArray before = s.doc->dom().toByteArray();
    QSignalSpy modified(s.editor.get(), &SchemaEditor::modified);

    for (const char* row : {"Choice", "Text", "Index", "Day", "Clock", "Number"}) {
        for (Leave how : everyWay) {
            ASSERT_NE(w.openEditor(row), nullptr) << row << " " << leaveName(how);
            w.leave(row, how, "Last");
            EXPECT_EQ(modified.count(), 0) << row << " " << leaveName(how);
        }
    }
    EXPECT_EQ(s.doc->dom().toByteArray(), before);
    EXPECT_TRUE(s.editor->editedRows().isEmpty());
    EXPECT_TRUE(w.seam.written.isEmpty());
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

TEST(TreeEditorKinds, ChangedContentIsCommittedUnlessEscaped) {
    QLocale::setDefault(english);
    MessageRecorder messages;
    BuiltSchema s = kindsSchema();
    ASSERT_TRUE(s.ok) << s.error.toStdString();
    s.editor->setAccessLevel(AccessLevel::Setup);
    TreeWindow w(s);

    // Escape drops what was typed.
    auto* text = qobject_cast<QLineEdit*>(w.openEditor("Text"));
    ASSERT_NE(text, nullptr);
    QTest::keyClicks(text, "xyz");
    w.leave("Text", Leave::Escape, "");
    EXPECT_EQ(s.value("Text"), "t");
    auto* time = qobject_cast<QTimeEdit*>(w.openEditor("Clock"));
    ASSERT_NE(time, nullptr);
    time->setTime(QTime(11, 0, 0));
    w.leave("Clock", Leave::Escape, "");
    EXPECT_EQ(s.value("Clock"), "10:20:30 AM");
    EXPECT_TRUE(w.seam.written.isEmpty());

    text = qobject_cast<QLineEdit*>(w.openEditor("Text"));
    ASSERT_NE(text, nullptr);
    QTest::keyClick(text, Qt::Key_End);
    QTest::keyClicks(text, "u");
    w.leave("Text", Leave::OtherRow, "Last");
    EXPECT_EQ(s.value("Text"), "tu");

    time = qobject_cast<QTimeEdit*>(w.openEditor("Clock"));
    ASSERT_NE(time, nullptr);
    time->setTime(QTime(11, 0, 0));
    w.leave("Clock", Leave::FocusLoss, "");
    EXPECT_EQ(s.value("Clock"), "11:00:00 AM");

    auto* day = qobject_cast<DateEditor*>(w.openEditor("Day"));
    ASSERT_NE(day, nullptr);
    day->dateEdit()->setDate(QDate(2025, 1, 2));
    w.leave("Day", Leave::OtherRow, "Last");
    EXPECT_EQ(s.value("Day"), "1/2/2025");

    // The number opened as 1.23; typing it back as it was is no change, another value is.
    auto* number = qobject_cast<QLineEdit*>(w.openEditor("Number"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), "1.23");
    QTest::keyClick(number, Qt::Key_End);
    QTest::keyClick(number, Qt::Key_Backspace);
    QTest::keyClicks(number, "3");
    w.leave("Number", Leave::OtherRow, "Last");
    EXPECT_EQ(s.value("Number"), "1.23456");
    number = qobject_cast<QLineEdit*>(w.openEditor("Number"));
    ASSERT_NE(number, nullptr);
    number->selectAll();
    QTest::keyClicks(number, "1.24");
    w.leave("Number", Leave::OtherRow, "Last");
    EXPECT_EQ(s.value("Number"), "1.24");

    EXPECT_EQ(w.seam.written, (QStringList{"Text", "Clock", "Day", "Number"}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
}

// --- the diagram's blocks ------------------------------------------------------------------

class BlockGlance : public ::testing::TestWithParam<int> {};

TEST_P(BlockGlance, ClickingThroughEveryValueChangesNothing) {
    QLocale::setDefault(russian);
    MessageRecorder messages;
    DiagramWindow w(GetParam());
    ASSERT_TRUE(w.page);
    QSignalSpy modified(w.page.get(), &DiagramPage::modified);
    QSignalSpy stored(w.page.get(), &DiagramPage::valueStored);
    const QByteArray before = w.s.doc->dom().toByteArray();
    const auto rows = w.editableRows();
    ASSERT_GT(rows.size(), 10);

    QStringList opened;
    for (const auto& [list, row] : rows) {
        if (w.click(list, row))
            opened << row;
    }
    EXPECT_EQ(opened.size(), rows.size());
    // The last editor is left by Escape, one more by Enter, one by focus loss.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_NE(w.click(rows.at(0).first, rows.at(0).second), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_NE(w.click(rows.at(1).first, rows.at(1).second), nullptr);
    w.page->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.editorOpen(rows.at(1).first); }, 2000));

    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(stored.count(), 0);
    EXPECT_TRUE(w.seam.written.isEmpty()) << w.seam.written.join(',').toStdString();
    EXPECT_TRUE(w.s.editor->editedRows().isEmpty());
    EXPECT_EQ(w.s.doc->dom().toByteArray(), before);
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    QLocale::setDefault(english);
}

INSTANTIATE_TEST_SUITE_P(Templates, BlockGlance, ::testing::Values(1, 2, 3, 4),
                         [](const auto& info) {
                             return std::string(deliveredTemplateFile(info.param)).substr(4, 3);
                         });

TEST(BlockEntry, TypedValueAndPickedItemAreStoredAndWritten) {
    QLocale::setDefault(russian);
    MessageRecorder messages;
    DiagramWindow w(4);
    ASSERT_TRUE(w.page);
    DiagramPropertyList* observer = w.page->blockList(18);
    DiagramPropertyList* ramp = w.page->blockList(8);

    // Typed over the value, then another row clicked: the speed is stored in rad/s.
    QWidget* editor = w.click(observer, "Obs_MaxOut");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "120");
    ASSERT_NE(w.click(observer, "Obs_Tst"), nullptr);
    EXPECT_NEAR(w.s.number("Obs_MaxOut1"), 120 * M_PI / 30, 1e-9);
    EXPECT_EQ(w.seam.written, QStringList{"Obs_MaxOut1"});

    // Typed, then Escape: nothing.
    editor = QApplication::focusWidget();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "5");
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_EQ(w.seam.written, QStringList{"Obs_MaxOut1"});

    // Typed, then Enter.
    editor = w.click(ramp, "ZI_Tr");
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, "12,5");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w.seam.written.size() == 2; }, 2000));
    EXPECT_DOUBLE_EQ(w.s.number("ZI_Tr1"), 12.5);

    // A pick list item chosen with the keyboard is posted at once.
    auto* combo = qobject_cast<QComboBox*>(w.click(ramp, "ZI_ZM"));
    ASSERT_NE(combo, nullptr);
    const int index = w.s.doc->integer("ZI_ZM1");
    QTest::keyClick(combo, index == 0 ? Qt::Key_Down : Qt::Key_Up);
    EXPECT_EQ(w.s.doc->integer("ZI_ZM1"), 1 - index);
    EXPECT_EQ(w.seam.written, (QStringList{"Obs_MaxOut1", "ZI_Tr1", "ZI_ZM1"}));
    EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join('|').toStdString();
    QLocale::setDefault(english);
}

} // namespace
