#include "gui/params/editor_views.h"

#include "params/schema_editor.h"

#include "gui/params/param_tree.h"
#include "gui/params/value_delegate.h"
#include "params/parameter_tree_model.h"
#include "params/sections.h"

#include <QPointer>
#include <iterator>

namespace {
const TreeColumn savedColumns[] = {clnName, clnValue, clnUnit, clnRange, clnDefault, clnEdited};
}

EditorViews* EditorViews::of(const SchemaEditor* editor) {
    auto* owner = const_cast<SchemaEditor*>(editor);
    if (auto* views = owner->findChild<EditorViews*>(QString(), Qt::FindDirectChildrenOnly))
        return views;
    return new EditorViews(owner);
}

EditorViews::EditorViews(SchemaEditor* editor) : QObject(editor), m_editor(editor) {
    // The trees must not reach back into the editor, nor show rows that go with it.
    connect(editor, &SchemaEditor::rowsAboutToBeDestroyed, this, [this] { delete this; });
}

EditorViews::~EditorViews() {
    if (m_main) {
        m_main->setItemDelegateForColumn(clnValue, nullptr);
        m_main->disconnect(m_editor);
    }
    delete m_valueDelegate;
    for (ParamTree* tree : {m_main.data(), m_monitor.data()}) {
        if (!tree)
            continue;
        if (tree->parent())
            tree->setModel(nullptr);
        else
            delete tree;
    }
}

ParamTree* EditorViews::tree(TreeKind kind) {
    QPointer<ParamTree>& view = kind == TreeKind::Main ? m_main : m_monitor;
    if (!view)
        view = makeView(kind);
    return view;
}

QWidget* EditorViews::treeWidget(TreeKind kind) {
    return tree(kind);
}

ParamTree* EditorViews::makeView(TreeKind kind) {
    auto* view = new ParamTree(m_editor->rows(kind));
    if (kind == TreeKind::Monitor)
        return view;
    m_valueDelegate = new ValueDelegate(view, m_editor->valueEditorHost(), m_editor);
    view->setItemDelegateForColumn(clnValue, m_valueDelegate);
    SchemaEditor* editor = m_editor;
    connect(view, &ParamTree::focusedRowChanged, editor, [editor](ParameterRow* row) {
        emit editor->focusedPathChanged(ParameterTreeModel::rowPath(row));
    });
    return view;
}

void EditorViews::expandSection(int section) {
    ParamTree* view = tree(TreeKind::Main);
    const ParameterRow* row = m_editor->rows(TreeKind::Main)->findRow(Sections::rowName(section));
    if (!row)
        return;
    view->collapseAll();
    if (Sections::expandsAllLevels(section))
        view->expandRecursively(view->cellIndex(row, 0));
    else
        view->setRowExpanded(row, true);
    // The section is of no use under a closed parent.
    for (const ParameterRow* p = row->parent(); p; p = p->parent())
        view->setRowExpanded(p, true);
    view->scrollToRow(row, QAbstractItemView::PositionAtTop);
}

void EditorViews::expandAll() {
    tree(TreeKind::Main)->expandAll();
}
void EditorViews::collapseAll() {
    tree(TreeKind::Main)->collapseAll();
}

QString EditorViews::focusedPath() const {
    return m_main ? ParameterTreeModel::rowPath(m_main->currentRow()) : QString();
}

QList<int> EditorViews::mainColumnWidths() {
    QList<int> widths;
    for (TreeColumn c : savedColumns)
        widths << tree(TreeKind::Main)->columnWidth(c);
    return widths;
}

void EditorViews::setMainColumnWidths(const QList<int>& widths) {
    for (int i = 0; i < widths.size() && i < int(std::size(savedColumns)); ++i) {
        if (widths.at(i) > 0)
            tree(TreeKind::Main)->setColumnWidth(savedColumns[i], widths.at(i));
    }
}
