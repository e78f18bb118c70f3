#pragma once

#include "support/fake_drive_seam.h"
#include "support/schema_fixture.h"

#include "gui/params/diagram_page.h"
#include "gui/params/diagram_property_list.h"

#include <QList>
#include <QPoint>
#include <QString>
#include <memory>
#include <utility>

// "def_SIO.stp" .. "def_VIO.stp" for schema types 1..4.
const char* deliveredTemplateFile(int type);
QByteArray readDeliveredTemplate(int type);

// Trees and diagram page of a delivered template at access level 2, the page shown and
// active with every block open, online with a recording drive seam.
class DiagramWindow {
public:
    explicit DiagramWindow(int type); // a schema type code 1..4
    ~DiagramWindow();

    // Where the user clicks to edit a row's value.
    QPoint valueCentre(DiagramPropertyList* list, const QString& row) const;
    // A plain click on a value, as the user opens its editor; the editor, or nullptr when none
    // took the focus.
    QWidget* click(DiagramPropertyList* list, const QString& row);
    bool editorOpen(DiagramPropertyList* list) const;
    // The visible blocks' rows that may be edited, block by block.
    QList<std::pair<DiagramPropertyList*, QString>> editableRows() const;

    FakeDriveSeam seam;
    BuiltSchema s;
    std::unique_ptr<DiagramPage> page;
};
