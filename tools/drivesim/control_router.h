#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class ControlCommands;

// The console of a line with several drives: a command goes to the selected drive (the first
// one until "drive N" selects another), or once to the drive at address N when it starts with
// "@N ". With one drive nothing changes: every command is that drive's.
class ControlRouter {
public:
    void add(int address, ControlCommands* commands);

    QStringList run(const QString& line, bool* quit = nullptr);

    static QString help();

private:
    ControlCommands* find(int address) const;
    // "@N COMMAND"; "drive" or "drive N".
    QStringList runAt(const QString& text, bool* quit);
    QStringList select(const QStringList& words);

    struct Entry {
        int address;
        ControlCommands* commands;
    };
    QVector<Entry> m_drives;
    int m_selected = 0; // index into m_drives
};
