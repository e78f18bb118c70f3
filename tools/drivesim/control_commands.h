#pragma once

#include <QString>
#include <QStringList>

class DriveModel;
class ModbusSlave;

// The simulator's command language, one command a line, read from its standard input; every
// answer ends with a line starting "ok" or "error". Tests use it to look into the drive's
// storage and to inject faults; at a terminal it is a small console of the drive.
class ControlCommands {
public:
    ControlCommands(DriveModel* model, ModbusSlave* slave) : m_model(model), m_slave(slave) {}

    // The answer lines of one command. *quit is set by "quit".
    QStringList run(const QString& line, bool* quit = nullptr);

    static QString help();
    // The two numbers of a burst setting (bytes per piece 0..256, pause 0..1000 ms); false
    // and nothing changed when they are not that.
    static bool parseBurst(const QStringList& parts, int* bytes, int* ms);

private:
    int address(const QString& token, bool* coil) const;

    DriveModel* m_model;
    ModbusSlave* m_slave;
};
