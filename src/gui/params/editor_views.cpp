// The half of SchemaEditor that makes and drives its tree views.
#include "params/schema_editor.h"

#include "gui/params/param_tree.h"
#include "params/parameter_tree_model.h"
#include "params/sections.h"
#include "gui/params/value_delegate.h"

#include <QPointer>
#include <iterator>

namespace {
const TreeColumn savedColumns[] = {clnName, clnValue, clnUnit, clnRange, clnDefault, clnEdited};
}

// The two trees of one editor and the value column's editors. The trees are the editor's until
// a window takes them onto its pages; then the window's page deletes them.
class EditorViews : public QObject {
public:
    EditorViews(SchemaEditor* editor, ValueEditorHost* host)
        : QObject(editor), m_editor(editor), m_host(host) {}

    ~EditorViews() override {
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

    ParamTree* tree(TreeKind kind) {
        QPointer<ParamTree>& view = kind == TreeKind::Main ? m_main : m_monitor;
        if (!view)
            view = makeView(kind);
        return view;
    }
    // The main tree when it has been made.
    ParamTree* mainIfMade() const { return m_main; }

private:
    ParamTree* makeView(TreeKind kind) {
        auto* view = new ParamTree(m_editor->rows(kind));
        if (kind == TreeKind::Monitor)
            return view;
        m_valueDelegate = new ValueDelegate(view, m_host, m_editor);
        view->setItemDelegateForColumn(clnValue, m_valueDelegate);
        SchemaEditor* editor = m_editor;
        connect(view, &ParamTree::focusedRowChanged, editor, [editor](ParameterRow* row) {
            emit editor->focusedPathChanged(ParameterTreeModel::rowPath(row));
        });
        return view;
    }

    SchemaEditor* m_editor;
    ValueEditorHost* m_host;
    QPointer<ParamTree> m_main;
    QPointer<ParamTree> m_monitor;
    QPointer<ValueDelegate> m_valueDelegate;
};

EditorViews* SchemaEditor::views() const {
    if (!m_views)
        m_views = new EditorViews(const_cast<SchemaEditor*>(this), valueEditorHost());
    return static_cast<EditorViews*>(m_views.data());
}

QWidget* SchemaEditor::mainTreeWidget() const {
    return tree(TreeKind::Main);
}
QWidget* SchemaEditor::monitorTreeWidget() const {
    return tree(TreeKind::Monitor);
}
ParamTree* SchemaEditor::tree(TreeKind kind) const {
    return views()->tree(kind);
}

void SchemaEditor::expandSection(int section) {
    ParamTree* view = tree(TreeKind::Main);
    const ParameterRow* row = m_mainRows->findRow(Sections::rowName(section));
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

void SchemaEditor::expandAll() {
    tree(TreeKind::Main)->expandAll();
}
void SchemaEditor::collapseAll() {
    tree(TreeKind::Main)->collapseAll();
}

QString SchemaEditor::focusedPath() const {
    const ParamTree* main = m_views ? views()->mainIfMade() : nullptr;
    return main ? ParameterTreeModel::rowPath(main->currentRow()) : QString();
}

QList<int> SchemaEditor::mainColumnWidths() const {
    QList<int> widths;
    for (TreeColumn c : savedColumns)
        widths << tree(TreeKind::Main)->columnWidth(c);
    return widths;
}

void SchemaEditor::setMainColumnWidths(const QList<int>& widths) {
    for (int i = 0; i < widths.size() && i < int(std::size(savedColumns)); ++i) {
        if (widths.at(i) > 0)
            tree(TreeKind::Main)->setColumnWidth(savedColumns[i], widths.at(i));
    }
}
