#pragma once

#include "core/access_grant.h"
#include "core/schema_types.h"
#include "params/display_units.h"
#include "params/parameter_store.h"
#include "params/reference_state.h"
#include "params/tree_columns.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class DriveSeam;
class ParameterRow;
class ParameterTreeModel;
class ValueEditorHost;
struct EditorContext;
class SchemaDocument;

// The parameter side of one schema: the rows of the parameter tree (`MainTreeList`, page
// "Параметры") and of the monitored values (`MonitorTreeList`, page "Режимы") as models with
// no widget, the commit into the document and every rule that follows from a change. The
// document stays the single store of values. The tree views are made only when a window asks
// for them (EditorViews, in the views' library, takes the editor), so a comparison or a script
// works with no display.
class SchemaEditor : public QObject, public ParameterStore {
    Q_OBJECT
public:
    // The document is not owned and must outlive the editor. schemaType is the window's own
    // code (1..6); it selects the factor tables.
    SchemaEditor(SchemaDocument* document, SchemaType schemaType, QObject* parent = nullptr);
    ~SchemaEditor() override;

    SchemaDocument* document() const;
    SchemaType schemaType() const;

    // The rows of a tree.
    ParameterTreeModel* rows(TreeKind kind) const;
    // What the value column's editors commit through.
    ValueEditorHost* valueEditorHost() const;

    // BuildMonitorTree then BuildMainTree. On failure *error names the element and both trees
    // are left empty, never half-built.
    bool build(QString* error = nullptr);

    // The access level decides which rows are read-only. A window's editor reads the program's
    // grant (not owned, outlives the editor); an editor on its own sets a level of its own.
    void shareAccess(const AccessGrant* grant);
    void setAccessLevel(AccessLevel level);
    AccessLevel accessLevel() const;
    // Not owned; nullptr means offline.
    void setDriveSeam(DriveSeam* seam);
    DriveSeam* driveSeam() const;
    // The read-only rule: the access code against the level, or RO = "1".
    bool isReadOnly(const QString& name) const;
    // Why the user may not change the parameter, naming the access level that may; empty
    // when the user may. Shown as a notice when a locked value is opened.
    QString lockedText(const QString& name) const;

    // First row in tree order whose element name is `name`, or nullptr.
    ParameterRow* findRow(TreeKind kind, const QString& name) const;
    // Brings one row up to date from the document; true when the row changed, or has no
    // row, or is a date/time (see SyncRowFromXml).
    bool syncRowFromXml(TreeKind kind, const QString& name);
    // The number a number row shows, in display units, with every digit; false when the row
    // is no number row or holds no number.
    bool displayNumber(TreeKind kind, const QString& name, double* value) const;
    // Every row after Init brought up to date, then every dependent family re-applied.
    void refreshMainTree();
    // Value cells of the monitor tree from the document (after a monitoring pass).
    void refreshMonitorValues();
    // A value of a monitored variable read from the drive is in the document: its monitor row
    // shows it, live, and monitorValueArrived is raised, also when the value did not change.
    void takeMonitorValue(const QString& name);
    // Whether the monitored values are being refreshed from the drive (see
    // ParameterTreeModel::setLive); after a monitoring pass they are, when it stops they are not.
    void setMonitorValuesLive(bool live);
    void setMonitorValueLive(const QString& name, bool live);

    // Navigation group "Группы параметров" (EditorViews::expandSection opens one).
    static QStringList sectionCaptions();
    // Section 7's link ("Меню наладчика") exists but is hidden.
    static bool sectionLinkHidden(int section);

    // The one way a changed value enters the document from a row: an edit in the tree
    // (CommitFrom::User) or a value that arrived from the drive. Returns false (and stores
    // nothing) when there is no such row or a number cannot be read.
    bool commitValue(TreeKind kind, const QString& name, CommitFrom from, const QString& value,
                     QString* error = nullptr);
    // The same for a number entered in the row's shown units.
    bool commitNumberValue(TreeKind kind, const QString& name, CommitFrom from, double shown,
                           QString* error = nullptr);
    // The same for a value as another document stores it (a number in stored units, an index).
    bool commitStoredValue(TreeKind kind, const QString& name, CommitFrom from,
                           const QString& stored, QString* error = nullptr);
    // A value the drive sent back after a read is in the document: the row shows it and the
    // rules that depend on it follow, as after an edit, without anything being sent. The
    // drive's value is stored once and not touched. Nothing happens when the row did not
    // change.
    void commitReadBack(const QString& name);
    // Re-makes the rows of one tree after a change of the speed or angle unit or of the
    // reference mode, and updates the reference.
    void applyUnitChange(TreeKind kind, UnitKind unitKind);
    // Re-reads the active set's reference mode and applies the reference rules (after the
    // active set changed from outside the tree).
    void updateReference();

    const DisplayUnits& displayUnits() const;
    const ReferenceState& referenceState() const;

    // Edited marks of the parameter tree (deferred writing).
    QStringList editedRows() const; // element names in tree order, the first row excluded
    void setEditedMark(const QString& name, bool edited);
    void clearEditedMarks();

    // ParameterStore: the link's way to the rows and the marks.
    void takeReadBack(const QString& name) override;
    void showValue(const QString& name) override;
    void showAll() override;
    QStringList editedNames() const override;
    void setEdited(const QString& name, bool edited) override;
    void clearEdited() override;

signals:
    void modified();
    void diagramOutOfDate();
    // Captions of the focused row's ancestors and its own, joined by " / " (sent by the views).
    void focusedPathChanged(const QString& path);
    void activeParamSetChanged(int set);
    void editedRowsChanged(bool anyEdited);
    // Unit, factor or limits of the control-panel reference changed.
    void referenceChanged();
    // commitValue stored a value of this row (after every rule that follows from it).
    void rowCommitted(const QString& name);
    // A short note for the status bar (a typed value taken at its limit).
    void notice(const QString& text);
    // takeMonitorValue: a value of this monitored variable arrived from the drive.
    void monitorValueArrived(const QString& name);
    // The editor is going: its rows are still there, the views let go of them now.
    void rowsAboutToBeDestroyed();

private:
    class Bridge;

    std::unique_ptr<EditorContext> d;
    std::unique_ptr<Bridge> m_bridge;
    std::unique_ptr<ParameterTreeModel> m_mainRows;
    std::unique_ptr<ParameterTreeModel> m_monitorRows;
};
