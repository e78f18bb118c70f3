#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// The delivered system files with another register map in place of the delivered one, in a
// program folder of their own that stands in for the program's while this object lives: a
// schema loaded meanwhile takes that map the way a window would.
class ChangedMapFolder {
public:
    explicit ChangedMapFolder(const QByteArray& map);
    ~ChangedMapFolder();
    ChangedMapFolder(const ChangedMapFolder&) = delete;
    ChangedMapFolder& operator=(const ChangedMapFolder&) = delete;

    // False (with the reason) when the folder could not be made; the program folder is then
    // left as it was.
    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // The delivered map, as text.
    static QByteArray deliveredMap();

private:
    QTemporaryDir m_dir;
    QString m_error;
};
