#include "link_settings_store.h"

#include "core/settings_store.h"
#include "link/drive_link.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString schemasGroup = QStringLiteral("Schemas");
// Lets a person reading the store tell which schema a group belongs to.
const QString fileKey = QStringLiteral("SchemaFile");

QString filePath(const QString& schemaFile) {
    const QFileInfo info(schemaFile);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

namespace LinkSettingsStore {

QString groupOf(const QString& schemaFile) {
    QString path = filePath(schemaFile);
#ifdef Q_OS_WIN
    // The file system ignores case: one file, however its name is spelt.
    path = path.toLower();
#endif
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1);
    return schemasGroup + QLatin1Char('/') + QString::fromLatin1(digest.toHex());
}

QString sharedGroup() {
    return QStringLiteral("TSchemaForm");
}

void restore(DriveLink& link, const QString& schemaFile) {
    auto store = SettingsStore::open();
    QString group = sharedGroup();
    if (!schemaFile.isEmpty()) {
        const QString own = groupOf(schemaFile);
        store->beginGroup(schemasGroup);
        const bool hasOwn = store->childGroups().contains(own.section(QLatin1Char('/'), 1));
        store->endGroup();
        if (hasOwn)
            group = own;
    }
    // A group that does not exist reads as empty: the defaults.
    store->beginGroup(group);
    link.restoreSettings(*store);
}

void save(const DriveLink& link, const QString& schemaFile) {
    if (schemaFile.isEmpty())
        return;
    auto store = SettingsStore::open();
    store->beginGroup(groupOf(schemaFile));
    store->setValue(fileKey, QDir::toNativeSeparators(filePath(schemaFile)));
    link.saveSettings(*store);
}

} // namespace LinkSettingsStore
