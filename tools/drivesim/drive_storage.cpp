#include "drive_storage.h"

#include "core/codecs.h"
#include "core/schema_document.h"

namespace {

// The blocks the drive fills itself: monitor, identification, status line and trip history.
struct ReportBlock {
    int first;
    int last;
};
const ReportBlock reportBlocks[] = {
    {0x2100, 0x213F}, // monitor
    {0x2140, 0x216F}, // identification
    {0x2170, 0x21FF}, // status line
    {0x2200, 0x22FF}, // trip history
};

} // namespace

void DriveStorage::build(const RegisterMap& map) {
    m_map = map;
    m_registers.clear();
    m_coils.clear();
    for (int i = 0; i < map.size(); ++i) {
        const RegisterRow& row = map.row(i);
        if (row.isSection())
            continue;
        if (row.isBit) {
            if (!m_coils.contains(row.addr))
                m_coils.insert(row.addr, {0, i});
        } else if (!m_registers.contains(row.addr)) {
            m_registers.insert(row.addr, {0, i});
        }
    }
}

bool DriveStorage::setReg(int addr, quint16 value) {
    auto it = m_registers.find(addr);
    if (it == m_registers.end())
        return false;
    it->value = value;
    return true;
}

bool DriveStorage::setCoil(int addr, quint8 value) {
    auto it = m_coils.find(addr);
    if (it == m_coils.end())
        return false;
    it->value = value ? 1 : 0;
    return true;
}

int DriveStorage::addressOf(const QString& name2) const {
    const RegisterRow* row = m_map.findRow(name2);
    return row && !row->isSection() ? row->addr : -1;
}

bool DriveStorage::isCoilName(const QString& name2) const {
    const RegisterRow* row = m_map.findRow(name2);
    return row && row->isBit;
}

quint16 DriveStorage::reg(const QString& name2) const {
    const RegisterRow* row = m_map.findRow(name2);
    return row && !row->isBit ? reg(row->addr) : 0;
}

quint8 DriveStorage::coil(const QString& name2) const {
    const RegisterRow* row = m_map.findRow(name2);
    return row && row->isBit ? coil(row->addr) : 0;
}

void DriveStorage::setReg(const QString& name2, quint16 value) {
    const RegisterRow* row = m_map.findRow(name2);
    if (row && !row->isBit)
        setReg(row->addr, value);
}

void DriveStorage::setCoil(const QString& name2, quint8 value) {
    const RegisterRow* row = m_map.findRow(name2);
    if (row && row->isBit)
        setCoil(row->addr, value);
}

double DriveStorage::value(const QString& name2) const {
    const int pos = m_map.find(name2);
    if (pos < 0 || m_map.row(pos).isBit)
        return 0.0;
    const RegisterRow& row = m_map.row(pos);
    if (row.isPairHigh() && pos + 1 < m_map.size())
        return Codec::decodePair(qint16(reg(row.addr)), reg(row.addr + 1), row, m_map.row(pos + 1));
    return Codec::decodeMonitor(reg(row.addr), row);
}

void DriveStorage::setValue(const QString& name2, double value) {
    const int pos = m_map.find(name2);
    if (pos < 0 || m_map.row(pos).isBit)
        return;
    const RegisterRow& row = m_map.row(pos);
    if (row.isPairHigh() && pos + 1 < m_map.size()) {
        const auto words = Codec::encodePair(value, m_map.row(pos + 1));
        setReg(row.addr, words.first);
        setReg(row.addr + 1, words.second);
        return;
    }
    if (row.scale == 0.0) {
        setReg(row.addr, quint16(qint64(value) & 0xFFFF));
        return;
    }
    setReg(row.addr, Codec::encodeSingle(value, row));
}

const RegisterRow* DriveStorage::registerRow(int addr) const {
    auto it = m_registers.find(addr);
    return it == m_registers.end() ? nullptr : &m_map.row(it->row);
}

const RegisterRow* DriveStorage::coilRow(int addr) const {
    auto it = m_coils.find(addr);
    return it == m_coils.end() ? nullptr : &m_map.row(it->row);
}

bool DriveStorage::isReportOnlyRegister(int addr) const {
    for (const ReportBlock& b : reportBlocks) {
        if (addr >= b.first && addr <= b.last)
            return true;
    }
    // Outside those blocks every register is a setting the panel and the bus may write: the
    // parameter sets mix settings with values the drive adapts (rotor time constant, encoder
    // angle) that commissioning writes back, so the flags alone do not tell.
    return false;
}

bool DriveStorage::isReportOnlyCoil(int addr) const {
    // Input and output states carry no flag at all.
    const RegisterRow* row = coilRow(addr);
    return row && row->flags.left(8) == QLatin1String("00000000");
}

bool DriveStorage::isLockedWhileRunning(int addr, bool coil) const {
    const RegisterRow* row = coil ? coilRow(addr) : registerRow(addr);
    return row && row->writableOnlyBlocked();
}

int DriveStorage::loadTemplate(const SchemaDocument& doc, SchemaType schemaType) {
    int set = 0;
    for (int i = 0; i < m_map.size(); ++i) {
        const RegisterRow& row = m_map.row(i);
        if (row.isSection() || !doc.contains(row.name2))
            continue;
        const double v = doc.number(row.name2);
        if (row.isBit) {
            if (isReportOnlyCoil(row.addr))
                continue;
            setCoil(row.addr, v != 0.0 ? 1 : 0);
            ++set;
            continue;
        }
        if (isReportOnlyRegister(row.addr))
            continue;
        const double stored = v / Codec::speedFactor(row.name2, schemaType);
        if (row.isPairHigh() && i + 1 < m_map.size()) {
            const auto words = Codec::encodePair(stored, m_map.row(i + 1));
            setReg(row.addr, words.first);
            setReg(row.addr + 1, words.second);
        } else {
            setReg(row.addr, Codec::encodeSingle(stored, row));
        }
        ++set;
    }
    return set;
}

const QMap<int, quint16> DriveStorage::registers() const {
    QMap<int, quint16> out;
    for (auto it = m_registers.begin(); it != m_registers.end(); ++it)
        out.insert(it.key(), it->value);
    return out;
}

const QMap<int, quint8> DriveStorage::coils() const {
    QMap<int, quint8> out;
    for (auto it = m_coils.begin(); it != m_coils.end(); ++it)
        out.insert(it.key(), it->value);
    return out;
}
