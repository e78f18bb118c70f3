#pragma once

#include "core/access_grant.h"
#include <QList>
#include <QString>

class SchemaWindow;

// How a schema window comes to be: from a schema file, or as a new schema from a template.
enum class SchemaOrigin { Template, File };

// What a schema window asks of the main window that holds it.
class SchemaWindowHost {
public:
    virtual ~SchemaWindowHost() = default;

    // The program's access grant, which the window, its editor and its link read.
    virtual const AccessGrant* accessGrant() const = 0;
    virtual void addRecentFile(const QString& path) = 0;
    // The oscilloscope window borrows a schema window's link; it goes first when one closes.
    virtual bool isOscilloscopeOpen() const = 0;
    virtual void closeOscilloscope() = 0;
    // The main window's Save command for that window; false when saving failed (reported).
    virtual bool saveSchema(SchemaWindow* form) = 0;
    // Remembered widths of the parameter tree's visible columns (empty: the tree's own).
    virtual QList<int> mainColumnWidths() const = 0;
    virtual void setMainColumnWidths(const QList<int>& widths) = 0;
};
