// Sections, expand/collapse, keys, the focused-row path and the focus on the value column.
#include "gui/params/editor_views.h"
#include "support/schema_fixture.h"

#include "gui/params/param_tree.h"
#include "params/tree_columns.h"

#include <QFile>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class TreeNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        QFile file(QStringLiteral(TORVANE_FIXTURES_DIR "/sections.stp"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        schema = buildSchemaFromXml(file.readAll(), SchemaType::Vic);
        ASSERT_TRUE(schema.ok) << schema.error.toStdString();
        tree = EditorViews::of(schema.editor.get())->tree(TreeKind::Main);
    }

    bool expanded(const char* name) const { return tree->isRowExpanded(schema.row(name)); }

    BuiltSchema schema;
    ParamTree* tree = nullptr;
};

TEST_F(TreeNavigation, SectionLinkCaptions) {
    const QStringList captions = {"Набор параметров 1", "Набор параметров 2", "Набор параметров 3",
                                  "Набор параметров 4", "История отключений", "Инициализация",
                                  "Меню наладчика",     "Специальные режимы"};
    EXPECT_EQ(SchemaEditor::sectionCaptions(), captions);
    EXPECT_TRUE(SchemaEditor::sectionLinkHidden(7));
    EXPECT_FALSE(SchemaEditor::sectionLinkHidden(3));
}

TEST_F(TreeNavigation, ParameterSetSectionOpensAllDepthsAndClosesTheRest) {
    EditorViews::of(schema.editor.get())->expandAll();
    EditorViews::of(schema.editor.get())->expandSection(3);
    EXPECT_TRUE(expanded("ParamSet3"));
    EXPECT_TRUE(expanded("SpeedReg3"));
    EXPECT_FALSE(expanded("ParamSet1"));
    EXPECT_FALSE(expanded("SpeedReg1"));
    EXPECT_FALSE(expanded("History"));
    // Its ancestors open too, or the section could not be seen.
    EXPECT_TRUE(expanded("Root"));
}

TEST_F(TreeNavigation, OtherSectionsOpenOneLevel) {
    struct Case {
        int section;
        const char* row;
        const char* child;
    };
    const Case cases[] = {{5, "History", "HistGroup"},
                          {6, "Initialisation", nullptr},
                          {7, "MenuServiceman", nullptr},
                          {8, "SpecModes", "SpecGroup"}};
    for (const Case& c : cases) {
        EditorViews::of(schema.editor.get())->expandAll();
        EditorViews::of(schema.editor.get())->expandSection(c.section);
        EXPECT_TRUE(expanded(c.row)) << c.section;
        if (c.child) {
            EXPECT_FALSE(expanded(c.child)) << c.section;
        }
        EXPECT_FALSE(expanded("ParamSet1")) << c.section;
    }
}

TEST_F(TreeNavigation, ExpandAndCollapseAll) {
    EditorViews::of(schema.editor.get())->expandAll();
    for (const char* g : {"Root", "ParamSet1", "SpeedReg1", "Deep1", "SpecGroup"})
        EXPECT_TRUE(expanded(g)) << g;
    EditorViews::of(schema.editor.get())->collapseAll();
    for (const char* g : {"Root", "ParamSet1", "SpeedReg1", "Deep1", "SpecGroup"})
        EXPECT_FALSE(expanded(g)) << g;
}

TEST_F(TreeNavigation, FocusedPathJoinsCaptions) {
    QSignalSpy spy(schema.editor.get(), &SchemaEditor::focusedPathChanged);
    tree->setCurrentRow(schema.row("Kp1"), clnValue);
    const QString path = "Параметры / Набор параметров 1 / Регулятор скорости / Кп рс";
    EXPECT_EQ(EditorViews::of(schema.editor.get())->focusedPath(), path);
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(spy.last().at(0).toString(), path);
}

TEST_F(TreeNavigation, FocusReturnsToValueColumn) {
    tree->setCurrentRow(schema.row("Kp1"), clnName);
    EXPECT_EQ(tree->currentIndex().column(), clnValue);
    tree->setCurrentRow(schema.row("Ti1"), clnDescription);
    EXPECT_EQ(tree->currentIndex().column(), clnValue);
    EXPECT_EQ(tree->currentRow(), schema.row("Ti1"));
}

TEST_F(TreeNavigation, LeftRightAndEnterKeys) {
    tree->collapseAll();
    tree->setCurrentRow(schema.row("Root"), clnValue);
    QTest::keyClick(tree, Qt::Key_Right);
    EXPECT_TRUE(expanded("Root"));
    EXPECT_FALSE(expanded("ParamSet1")); // one level
    QTest::keyClick(tree, Qt::Key_Left);
    EXPECT_FALSE(expanded("Root"));

    // Enter on a collapsed group opens it; on an open one it moves to the first child.
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_TRUE(expanded("Root"));
    EXPECT_EQ(tree->currentRow(), schema.row("Root"));
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(tree->currentRow(), schema.row("ParamSet1"));

    // From a leaf: next sibling, else the next sibling of the nearest ancestor.
    tree->setRowExpanded(schema.row("ParamSet1"), true);
    tree->setRowExpanded(schema.row("SpeedReg1"), true);
    tree->setCurrentRow(schema.row("Kp1"), clnValue);
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(tree->currentRow(), schema.row("Ti1"));
    tree->setCurrentRow(schema.row("Leaf1"), clnValue);
    tree->setRowExpanded(schema.row("Deep1"), true);
    QTest::keyClick(tree, Qt::Key_Return);
    EXPECT_EQ(tree->currentRow(), schema.row("ParamSet2"));
    EXPECT_EQ(tree->currentIndex().column(), clnValue);
}

} // namespace
