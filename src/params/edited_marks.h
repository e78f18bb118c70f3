#pragma once

#include <QSet>
#include <QString>
#include <utility>

// The rows whose values were edited and not yet written to the drive (deferred writing). This
// set is the mark; the parameter tree's "Изменен" column only shows it.
class EditedMarks {
public:
    bool contains(const QString& name) const { return m_names.contains(name); }
    bool isEmpty() const { return m_names.isEmpty(); }
    // Marks or unmarks a row; true when that changed the set.
    bool set(const QString& name, bool edited) {
        if (edited == m_names.contains(name))
            return false;
        if (edited)
            m_names.insert(name);
        else
            m_names.remove(name);
        return true;
    }
    // Every mark gone; the names that were marked.
    QSet<QString> take() { return std::exchange(m_names, {}); }

private:
    QSet<QString> m_names;
};
