#pragma once

#include "core/register_map.h"
#include "core/schema_types.h"

#include <QMap>
#include <QString>

class SchemaDocument;

// The simulated drive's memory: one word per register and one bit per coil of the register
// map, looked up by address, plus the rules that tell which of them a master may write.
class DriveStorage {
public:
    // Takes the rows of the map; every address row gets a zero cell.
    void build(const RegisterMap& map);

    bool hasRegister(int addr) const { return m_registers.contains(addr); }
    bool hasCoil(int addr) const { return m_coils.contains(addr); }
    quint16 reg(int addr) const { return m_registers.value(addr).value; }
    quint8 coil(int addr) const { return m_coils.value(addr).value; }
    // Writes that ignore every rule; false for an address outside the map.
    bool setReg(int addr, quint16 value);
    bool setCoil(int addr, quint8 value);

    // By Name2 (the first row of that name); missing names read 0 and write nothing.
    int addressOf(const QString& name2) const;
    bool isCoilName(const QString& name2) const;
    quint16 reg(const QString& name2) const;
    quint8 coil(const QString& name2) const;
    void setReg(const QString& name2, quint16 value);
    void setCoil(const QString& name2, quint8 value);
    // Engineering value of a register row (a pair when it is a pair's high word).
    double value(const QString& name2) const;
    void setValue(const QString& name2, double value);

    const RegisterRow* registerRow(int addr) const;
    const RegisterRow* coilRow(int addr) const;

    // Values the drive only reports (monitor block, identification, status line, trip history,
    // regulator outputs, input and output states): a master's write is refused.
    bool isReportOnlyRegister(int addr) const;
    bool isReportOnlyCoil(int addr) const;
    // Parameters that may change only while the drive is blocked.
    bool isLockedWhileRunning(int addr, bool coil) const;

    // Loads the settings of a schema template, encoded as the parameter transfer encodes them.
    // Only rows the master may write are touched. Returns the number of cells set.
    int loadTemplate(const SchemaDocument& doc, SchemaType schemaType);

    const QMap<int, quint16> registers() const;
    const QMap<int, quint8> coils() const;
    const RegisterMap& map() const { return m_map; }

private:
    template <typename T> struct Cell {
        T value = 0;
        int row = -1; // position in the map
    };
    RegisterMap m_map;
    QMap<int, Cell<quint16>> m_registers;
    QMap<int, Cell<quint8>> m_coils;
};
