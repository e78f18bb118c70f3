#pragma once

#include "core/access_level.h"
#include "core/schema_types.h"
#include "params/display_units.h"

#include <QScrollArea>
#include <QString>
#include <array>

class DiagramChart;
class DiagramPropertyList;
class QFrame;
class SchemaDocument;
class SchemaEditor;

// The page "Схема" of a schema window: the chart of the schema type and over it the eighteen
// parameter blocks, each a property list of one functional unit for the active parameter set.
// The blocks are a second editor of the document: an edit stores the value, brings the tree
// row up to date and, online, writes the parameter to the drive or marks it edited.
//
// The layout of the schema type is made once, on construction. The page refreshes its blocks
// only when asked (refreshDiagram) or when the active set changes.
class DiagramPage : public QScrollArea {
    Q_OBJECT
public:
    // Neither document nor editor is owned; both must outlive the page. The editor may be
    // nullptr (a schema without trees): then no tree row follows an edit and nothing goes to
    // the drive. schemaType is the window's own code; it chooses chart and layout.
    DiagramPage(SchemaDocument* document, SchemaEditor* editor, SchemaType schemaType,
                QWidget* parent = nullptr);
    ~DiagramPage() override;

    SchemaType schemaType() const { return m_schemaType; }
    // The chart file of the type, and whether it could be drawn (if not, the sheet shows the
    // empty chart or nothing).
    QString chartPath() const;
    bool isChartLoaded() const;
    DiagramChart* chart() const { return m_chart; }

    // Block 1..18: its panel and its property list; nullptr outside.
    QFrame* blockPanel(int block) const;
    DiagramPropertyList* blockList(int block) const;
    // The parameter set the blocks showed at their last refresh.
    int shownParamSet() const { return m_shownSet; }
    // The editor's level; Basic without an editor.
    AccessLevel accessLevel() const;

    // Shows the document's values in one block. A value that does not convert is reported
    // with the row's caption; the rows after it are still shown.
    void refreshBlock(int block);
    // Stores the value posted in one row of a block. False when nothing could be stored (no
    // such row, or a number that is not a number).
    bool commitBlockRow(int block, const QString& row);
    // Sizes a block to the state of its header: expanded at least 142 wide and the block's height,
    // collapsed 21 x 21.
    void toggleBlock(int block);
    // An open block as wide as its captions and values need (never narrower than it is).
    void fitOpenBlock(int block);

public slots:
    // The blocks of the schema type, in their order.
    void refreshDiagram();
    // The whole parameter tree from the document (after the diagram or a transfer changed
    // values behind it).
    void refreshMainTree();
    // Level 0 makes every block read-only; higher levels make them editable.
    // Locks and unlocks the lists and rows after the access level changed.
    void applyAccess();
    // The active set changed: the blocks show the new set, at once when the page is visible,
    // otherwise when it is next shown.
    void activeParamSetChanged(int set);

signals:
    // A block edit changed the document (the schema is modified).
    void modified();
    // A block edit stored this element.
    void valueStored(const QString& element);
    void diagramRefreshed();
    void mainTreeRefreshed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildBlocks();
    // Rows whose value the access level may not change, or a rule fixes, are locked.
    void applyRowRights(int blockNumber);
    void layoutDiagram(SchemaType schemaType);
    void storeDerived(const QString& row, int set);
    void toDrive(const QString& element);
    DisplayUnits units() const;

    SchemaDocument* m_doc;
    SchemaEditor* m_editor;
    SchemaType m_schemaType;
    int m_shownSet = 0;
    bool m_refreshPending = false;
    DiagramChart* m_chart = nullptr;
    std::array<QFrame*, 18> m_panels{};
    std::array<DiagramPropertyList*, 18> m_lists{};
};
