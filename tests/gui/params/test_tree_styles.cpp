// How cells are drawn: the group style, the edited mark and flags as check boxes, values no
// longer refreshed, the content bands.
#include "gui/params/editor_views.h"
#include "support/schema_fixture.h"

#include "gui/params/param_tree.h"
#include "gui/params/row_style_delegate.h"
#include "params/parameter_tree_model.h"
#include "params/tree_columns.h"

#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

namespace {

class ExposedStyle : public RowStyleDelegate {
public:
    using RowStyleDelegate::RowStyleDelegate;
    QStyleOptionViewItem optionFor(const QModelIndex& index) const {
        QStyleOptionViewItem option;
        initStyleOption(&option, index);
        return option;
    }
};

class TreeStyles : public ::testing::Test {
protected:
    void SetUp() override {
        SchemaFixture f;
        f.monitor =
            QStringLiteral("<MGroup Type=\"0\"/>\n<MFlag Type=\"1\" Parent=\"MGroup\">1</MFlag>\n");
        f.main = QStringLiteral("<Group Type=\"0\"/>\n"
                                "<Flag Type=\"1\" Parent=\"Group\">1</Flag>\n"
                                "<Text Type=\"4\" Parent=\"Group\">t</Text>\n");
        s = buildSchema(f);
        ASSERT_TRUE(s.ok) << s.error.toStdString();
    }
    QStyleOptionViewItem option(TreeKind kind, const char* name, int column) const {
        ParamTree* tree = EditorViews::of(s.editor.get())->tree(kind);
        ExposedStyle style(tree);
        return style.optionFor(tree->cellIndex(s.row(name, kind), column));
    }
    BuiltSchema s;
};

TEST_F(TreeStyles, RowsWithChildrenUseTheGroupStyle) {
    for (int column : {clnName, clnValue, clnUnit}) {
        const QStyleOptionViewItem group = option(TreeKind::Main, "Group", column);
        EXPECT_EQ(group.backgroundBrush.color(), QColor(142, 193, 232)) << column;
        EXPECT_TRUE(group.font.bold());
        EXPECT_EQ(group.palette.color(QPalette::Text), QColor(Qt::white));
    }
    const QStyleOptionViewItem leaf = option(TreeKind::Main, "Text", clnName);
    EXPECT_NE(leaf.backgroundBrush.color(), QColor(142, 193, 232));
    EXPECT_FALSE(leaf.font.bold());
    // The monitor tree keeps the plain look.
    EXPECT_NE(option(TreeKind::Monitor, "MGroup", clnName).backgroundBrush.color(),
              QColor(142, 193, 232));
}

TEST_F(TreeStyles, EditedMarkAndFlagsAreCheckBoxes) {
    // The mark shows the edited set; the column holds no text of its own.
    for (const bool edited : {true, false}) {
        s.editor->setAccessLevel(AccessLevel::User);
        s.editor->setEditedMark(QStringLiteral("Text"), edited);
        const QStyleOptionViewItem o = option(TreeKind::Main, "Text", clnEdited);
        EXPECT_TRUE(o.features & QStyleOptionViewItem::HasCheckIndicator) << edited;
        EXPECT_EQ(o.checkState, edited ? Qt::Checked : Qt::Unchecked) << edited;
        EXPECT_TRUE(o.text.isEmpty()) << edited;
    }
    // Groups carry no mark at all; the mark cannot be toggled by the user.
    EXPECT_FALSE(option(TreeKind::Main, "Group", clnEdited).features &
                 QStyleOptionViewItem::HasCheckIndicator);
    const ParamTree* tree = EditorViews::of(s.editor.get())->tree(TreeKind::Main);
    EXPECT_FALSE(tree->model()->flags(tree->cellIndex(s.row("Text"), clnEdited)) &
                 Qt::ItemIsUserCheckable);
    // A monitored flag, once it came from the drive.
    s.editor->rows(TreeKind::Monitor)->setLive(QStringLiteral("MFlag"), true);
    const QStyleOptionViewItem flag = option(TreeKind::Monitor, "MFlag", clnValue);
    EXPECT_TRUE(flag.features & QStyleOptionViewItem::HasCheckIndicator);
    EXPECT_EQ(flag.checkState, Qt::Checked);
}

// The edited mark shows in the value cell as well (the mark column may lie off-screen): a
// background and bold text of its own, and a tooltip that says what it means.
TEST_F(TreeStyles, EditedValuesAreMarkedWhereTheValueIs) {
    s.editor->setAccessLevel(AccessLevel::User);
    ParamTree* tree = EditorViews::of(s.editor.get())->tree(TreeKind::Main);
    const QModelIndex value = tree->cellIndex(s.row("Text"), clnValue);
    const QStyleOptionViewItem plain = option(TreeKind::Main, "Text", clnValue);
    EXPECT_FALSE(plain.font.bold());
    EXPECT_TRUE(value.data(Qt::ToolTipRole).toString().isEmpty());

    QSignalSpy changed(tree->model(), &QAbstractItemModel::dataChanged);
    s.editor->setEditedMark(QStringLiteral("Text"), true);
    bool valueRepainted = false;
    for (const QList<QVariant>& c : changed) {
        const QModelIndex from = c[0].toModelIndex();
        const QModelIndex to = c[1].toModelIndex();
        valueRepainted = valueRepainted || (from.row() == value.row() &&
                                            from.column() <= clnValue && clnValue <= to.column());
    }
    EXPECT_TRUE(valueRepainted) << "the value cell is not redrawn when the mark changes";
    const QStyleOptionViewItem edited = option(TreeKind::Main, "Text", clnValue);
    EXPECT_TRUE(edited.font.bold());
    EXPECT_NE(edited.backgroundBrush.color(), plain.backgroundBrush.color());
    EXPECT_EQ(edited.backgroundBrush.style(), Qt::SolidPattern);
    EXPECT_EQ(value.data(Qt::ToolTipRole).toString(), ParameterTreeModel::editedToolTip());
    // Other cells of the row keep their look.
    EXPECT_FALSE(option(TreeKind::Main, "Text", clnName).font.bold());

    s.editor->setEditedMark(QStringLiteral("Text"), false);
    EXPECT_FALSE(option(TreeKind::Main, "Text", clnValue).font.bold());
    EXPECT_TRUE(value.data(Qt::ToolTipRole).toString().isEmpty());
}

// A monitored value that never came from the drive (the file's or the template's) is not shown
// as if it were the drive's; once it has come, a stale value is still shown, grey.
TEST_F(TreeStyles, MonitoredValuesNeverReadShowAsUnknown) {
    ParameterTreeModel* rows = s.editor->rows(TreeKind::Monitor);
    const QModelIndex value = EditorViews::of(s.editor.get())
                                  ->tree(TreeKind::Monitor)
                                  ->cellIndex(s.row("MFlag", TreeKind::Monitor), clnValue);
    QStyleOptionViewItem o = option(TreeKind::Monitor, "MFlag", clnValue);
    EXPECT_EQ(o.text, ParameterTreeModel::unreadText());
    EXPECT_FALSE(o.features & QStyleOptionViewItem::HasCheckIndicator);
    EXPECT_EQ(value.data(Qt::ToolTipRole).toString(), ParameterTreeModel::unreadToolTip());
    rows->setLive(QStringLiteral("MFlag"), true);
    o = option(TreeKind::Monitor, "MFlag", clnValue);
    EXPECT_TRUE(o.features & QStyleOptionViewItem::HasCheckIndicator);
    EXPECT_EQ(o.checkState, Qt::Checked);
    rows->setLive(QStringLiteral("MFlag"), false);
    o = option(TreeKind::Monitor, "MFlag", clnValue);
    EXPECT_TRUE(o.features & QStyleOptionViewItem::HasCheckIndicator);
    EXPECT_EQ(o.palette.color(QPalette::Text), QColor(128, 128, 128));
    EXPECT_EQ(value.data(Qt::ToolTipRole).toString(), QStringLiteral("Значение не обновляется"));
    // The parameter tree holds the schema's own values: never unknown.
    EXPECT_NE(option(TreeKind::Main, "Text", clnValue).text, ParameterTreeModel::unreadText());
}

// A value that is not refreshed from the drive is drawn grey; a live one in the view's own
// colour.
TEST_F(TreeStyles, ValuesNotRefreshedAreGrey) {
    ParameterTreeModel* rows = s.editor->rows(TreeKind::Monitor);
    const QColor grey(128, 128, 128);
    EXPECT_EQ(option(TreeKind::Monitor, "MFlag", clnValue).palette.color(QPalette::Text), grey);
    EXPECT_NE(option(TreeKind::Monitor, "MFlag", clnName).palette.color(QPalette::Text), grey);
    rows->setLive(QStringLiteral("MFlag"), true);
    EXPECT_NE(option(TreeKind::Monitor, "MFlag", clnValue).palette.color(QPalette::Text), grey);
}

TEST_F(TreeStyles, ContentBandsOnTheParameterTree) {
    ParamTree* tree = EditorViews::of(s.editor.get())->tree(TreeKind::Main);
    EXPECT_TRUE(tree->alternatingRowColors());
    EXPECT_EQ(tree->palette().color(QPalette::AlternateBase), QColor(217, 236, 247));
}

} // namespace
