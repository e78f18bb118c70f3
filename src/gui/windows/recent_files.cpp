#include "recent_files.h"

void RecentFiles::add(const QString& path) {
    if (path.isEmpty())
        return;
    for (int i = 0; i < m_paths.size(); ++i) {
        if (m_paths.at(i).compare(path, Qt::CaseInsensitive) == 0) {
            m_paths.removeAt(i);
            break;
        }
    }
    m_paths.prepend(path);
    while (m_paths.size() > Capacity)
        m_paths.removeLast();
}

void RecentFiles::setList(const QStringList& paths) {
    m_paths.clear();
    // Oldest first, so that each add keeps the order and the rules of the list.
    for (auto it = paths.crbegin(); it != paths.crend(); ++it)
        add(*it);
}
