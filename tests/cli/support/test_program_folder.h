#pragma once

#include <QString>
#include <QTemporaryDir>

// A complete program folder in a temporary directory: SysFiles with small templates of all
// four types, NodesMaxList, a register map, charts and the help file; an empty DataFiles; a
// settings file of its own. The program folder and the settings store point at it while it
// lives.
class TestProgramFolder {
public:
    TestProgramFolder();
    ~TestProgramFolder();

    QString path() const;
    QString sysFile(const QString& name) const;
    QString dataFile(const QString& name) const;
    QString settingsFile() const;
    void removeSysFile(const QString& name) const;
    // Replaces the small test system files by the ones delivered with the program.
    void useDeliveredSysFiles() const;
    // A schema file of that type and power size in DataFiles (or at an absolute path).
    QString writeSchema(const QString& fileName, int type, int powerSize) const;
    // Power-size limit that NodesMaxList gives Isnom for type and size.
    static double isnomMax(int type, int powerSize);

private:
    QTemporaryDir m_dir;
};
