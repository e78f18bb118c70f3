#include "single_instance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

SingleInstance::SingleInstance(const QString& name, const QString& folder) {
    const QString dir = folder.isEmpty() ? defaultFolder() : folder;
    QDir().mkpath(dir);
    m_path = QDir(dir).filePath(name + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(m_path);
    // A lock held by a live process must never count as stale, however long it runs; a lock
    // left behind by a crashed run is still recognised by its dead process id.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (m_held)
        m_lock->unlock();
}

bool SingleInstance::acquire() {
    if (!m_held)
        m_held = m_lock->tryLock(0);
    return m_held;
}

QString SingleInstance::defaultFolder() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
              QStringLiteral("/Torvane");
    return dir;
}
