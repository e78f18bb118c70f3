#pragma once

#include "core/access_grant.h"
#include "core/schema_types.h"
#include "params/display_units.h"
#include "params/edited_marks.h"
#include "params/reference_state.h"
#include "params/tree_columns.h"

#include <QHash>
#include <QString>

class DriveSeam;
class ParameterTreeModel;
class SchemaDocument;
struct FactorTables;

// What the rules report back to the window.
class EditorEvents {
public:
    virtual ~EditorEvents() = default;
    // A value entered the document: the schema is modified, the diagram out of date.
    virtual void valueCommitted() = 0;
    virtual void activeSetShown(int set) = 0;
    virtual void referenceUpdated() = 0;
    virtual void editedMarksChanged(bool anyEdited) = 0;
    // A typed number was outside the row's limits and was taken at the limit, shown as the
    // row shows it.
    virtual void valueClamped(const QString& shown) { (void)shown; }
};

// The state the tree builders, the commit and the dependent rules share within one window.
struct EditorContext {
    SchemaDocument* doc = nullptr;
    SchemaType schemaType = SchemaType::Unknown;
    const FactorTables* tables = nullptr;
    DisplayUnits units;
    ReferenceState reference;
    // Display factors the rules chose, keyed by the dependent row: inputs ("AIN_VIN1" ..,
    // "Step", "Accel") and outputs ("AOUT_KDAC1", "IMPOUT_KPO2", "FUNC3", ...).
    QHash<QString, double> inputFactors;
    QHash<QString, double> outputFactors;
    ParameterTreeModel* mainTree = nullptr;
    ParameterTreeModel* monitorTree = nullptr;
    // The program's grant when the window shares it; the editor's own otherwise.
    const AccessGrant* sharedAccess = nullptr;
    AccessGrant ownAccess;
    // Rows of the parameter tree edited and not yet written (deferred writing).
    EditedMarks edited;
    DriveSeam* seam = nullptr;
    EditorEvents* events = nullptr;

    AccessLevel accessLevel() const {
        return sharedAccess ? sharedAccess->level() : ownAccess.level();
    }
    ParameterTreeModel* tree(TreeKind kind) const {
        return kind == TreeKind::Main ? mainTree : monitorTree;
    }
    // Active parameter set and a per-set name of it ("Nrmax" -> "Nrmax2").
    int activeSet() const;
    QString activeName(const QString& base) const;
    // Power size 1..9 of the document.
    int powerSize() const;
};
