#pragma once

#include "params/tree_columns.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class ParamTree;
class SchemaEditor;
class ValueDelegate;
class QWidget;

// The two trees of one editor and the value column's editors. The trees are the editor's until
// a window takes them onto its pages; then the window's page deletes them. There is one per
// editor, made at the first call of of() and gone with the editor's rows.
class EditorViews : public QObject {
    Q_OBJECT
public:
    static EditorViews* of(const SchemaEditor* editor);
    ~EditorViews() override;
    EditorViews(const EditorViews&) = delete;
    EditorViews& operator=(const EditorViews&) = delete;

    // The tree views, made at the first call.
    ParamTree* tree(TreeKind kind);
    QWidget* mainTreeWidget() { return treeWidget(TreeKind::Main); }
    QWidget* monitorTreeWidget() { return treeWidget(TreeKind::Monitor); }

    // Navigation group "Группы параметров": section 1..8 collapses the tree and opens the row.
    void expandSection(int section);
    void expandAll();
    void collapseAll();
    // Captions of the focused row's ancestors and its own, joined by " / ".
    QString focusedPath() const;

    // Widths of the main tree's name, value, unit, range, default and edited columns.
    QList<int> mainColumnWidths();
    void setMainColumnWidths(const QList<int>& widths);

private:
    explicit EditorViews(SchemaEditor* editor);
    QWidget* treeWidget(TreeKind kind);
    ParamTree* makeView(TreeKind kind);

    SchemaEditor* m_editor;
    QPointer<ParamTree> m_main;
    QPointer<ParamTree> m_monitor;
    QPointer<ValueDelegate> m_valueDelegate;
};
