#pragma once

#include <QString>

class DriveLink;
class QSettings;

// Where a schema window keeps its link settings in the settings store: a group of its own per
// schema file, so that windows talking to different drives keep their port and slave address
// apart and a schema reopened later finds its own again.
namespace LinkSettingsStore {

// "Schemas/" and the hex SHA-1 of the file's canonical path (its absolute path while the file
// does not exist yet). A path cannot be a key itself: '/' and '\' divide groups, the registry
// ignores case and limits the length of a key; hex digits mean the same on every platform.
QString groupOf(const QString& schemaFile);
// The one group every window shared before; it is read as the starting point of a schema
// without a group of its own and never written.
QString sharedGroup();

// The link takes the settings stored for the schema file; when there are none (also for an
// empty file name: a new schema) the shared group's, when there are none either the master's
// defaults with slave address 1.
void restore(DriveLink& link, const QString& schemaFile);
// The link's settings go to the schema file's group; nothing is stored without a file.
void save(const DriveLink& link, const QString& schemaFile);

} // namespace LinkSettingsStore
