#pragma once

#include <QString>
#include <memory>

class QLockFile;

// One running copy per user: the first start takes a lock file in the user's runtime folder;
// a later start finds it taken and ends.
class SingleInstance {
public:
    // folder: where the lock lives; empty means the user's runtime folder.
    explicit SingleInstance(const QString& name, const QString& folder = QString());
    ~SingleInstance();

    // True when this process now holds the lock.
    bool acquire();
    bool isHeld() const { return m_held; }
    QString lockPath() const { return m_path; }

    static QString defaultFolder();

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};
