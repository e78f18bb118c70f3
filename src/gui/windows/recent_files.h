#pragma once

#include <QStringList>

// The recently used files: newest first, at most five; a path already listed (whatever its
// letter case) moves to the top instead of appearing twice.
class RecentFiles {
public:
    static constexpr int Capacity = 5;

    void add(const QString& path);
    void setList(const QStringList& paths); // as restored from the settings
    const QStringList& list() const { return m_paths; }
    bool isEmpty() const { return m_paths.isEmpty(); }

private:
    QStringList m_paths;
};
