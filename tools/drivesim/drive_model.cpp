/*
 * Simulates a motor drive behind its Modbus registers and coils. setup() fills the storage and
 * must come first; afterwards execute() answers requests from the storage while tick() moves the
 * clock, speed, temperatures and measured values on by a time step. The two meet in the storage: a
 * request changes a coil or the reference, and the next tick reads it and writes the results back.
 * updateStatus() derives the status digits after a tick, a coil write, a trip or a reset, and ends
 * by putting the held registers back, so these win over computed values.
 */
#include "drive_model.h"

#include "core/codecs.h"
#include "core/schema_document.h"
#include "core/schema_types.h"

#include <cmath>

namespace {

// Trip-history codes and the status position each one lights, with the digit it shows there.
struct TripEntry {
    int code;
    int position;
    int digit;
};
// Code 16 has no entry and is refused by trip(). Code 0 is absent too, which lets m_trip == 0
// stand for "no trip". Code 10, for example, shows digit 6 at position 4.
const TripEntry tripTable[] = {
    {1, 1, 2},  {2, 1, 1},  {3, 1, 3},  {4, 4, 2},  {5, 4, 1},  {6, 4, 3},  {7, 4, 4},
    {8, 4, 8},  {9, 4, 5},  {10, 4, 6}, {11, 4, 7}, {12, 5, 1}, {13, 2, 3}, {14, 2, 4},
    {15, 2, 5}, {17, 3, 1}, {18, 3, 2}, {19, 6, 1}, {20, 6, 2},
};

// Returns nullptr for an unknown code; otherwise the pointer leads into the static table and stays
// valid.
const TripEntry* tripEntry(int code) {
    for (const TripEntry& t : tripTable) {
        if (t.code == code)
            return &t;
    }
    return nullptr;
}

// Which bit of which input/output register shows each state coil.
struct IoBit {
    const char* coil;
    const char* reg;
    int bit;
};
// Bits count from the lowest one: LIN1_State set alone makes LIN_Reg1 0x80.
const IoBit ioBits[] = {
    {"LIN1_State", "LIN_Reg1", 7},  {"LIN2_State", "LIN_Reg2", 3},  {"LIN3_State", "LIN_Reg1", 6},
    {"LIN4_State", "LIN_Reg2", 2},  {"LIN5_State", "LIN_Reg2", 7},  {"LIN6_State", "LIN_Reg2", 1},
    {"LIN7_State", "LIN_Reg2", 6},  {"LIN8_State", "LIN_Reg2", 0},  {"LIN9_State", "LIN_Reg2", 5},
    {"LIN10_State", "LIN_Reg1", 5}, {"LIN11_State", "LIN_Reg2", 4}, {"LIN12_State", "LIN_Reg1", 4},
    {"TOUT1_State", "TOUT_Reg", 0}, {"TOUT2_State", "TOUT_Reg", 1}, {"TOUT3_State", "TOUT_Reg", 2},
    {"TOUT4_State", "TOUT_Reg", 3}, {"ROUT1_State", "ROUT_Reg", 5}, {"ROUT2_State", "ROUT_Reg", 6},
};

// Status position -> register; the line has no positions 7, 11, 15 and 18.
QString statusName(int position) {
    return QStringLiteral("Status%1").arg(position);
}

// Position 13 shows the first mode that holds, in this order.
struct ModeEntry {
    const char* coil; // nullptr: auto-setup
    int digit;
};
// The order is the priority: a running auto-setup hides Fast_Stop, and Fast_Stop hides Ext_Iogr.
const ModeEntry modeTable[] = {{nullptr, 1}, {"Fast_Stop", 2}, {"Ext_Iogr", 3}};

// Request bits of the procedures the drive runs by itself once modulation is enabled.
const char* const procedureBits[] = {"AutoSetup", "Enc_Eval_Acorr1"};

// Moves value towards target by at most step and never past it: from 9.5 to 10 with step 1 gives
// 10. The step must not be negative; a step of 0 leaves the value unchanged.
double approach(double value, double target, double step) {
    if (value < target)
        return std::min(target, value + step);
    return std::max(target, value - step);
}

} // namespace

DriveModel::DriveModel() = default;

// The template pointer is kept for later Resetup commands, so the document must outlive the model.
// It may be null: the storage then stays as build() left it.
void DriveModel::setup(const RegisterMap& map, const Identity& identity,
                       const SchemaDocument* templateDoc) {
    m_identity = identity;
    m_template = templateDoc;
    m_storage.build(map);
    if (templateDoc)
        m_storage.loadTemplate(*templateDoc, identity.schemaType);
    m_now = QDateTime::currentDateTime();
    // Written after the template is loaded, so that the identity's own release text is what
    // remains in these registers.
    writeIdentification();
    // A tick of zero length fills the computed registers before the first request without moving
    // the motor.
    tick(0, m_now);
}

QString DriveModel::releaseText() const {
    QString code = SchemaTypes::sizeCode(m_identity.schemaType, m_identity.powerSize);
    if (code.isEmpty())
        code = QStringLiteral("000");
    return SchemaTypes::shortName(m_identity.schemaType) + QLatin1Char('-') + code +
           QLatin1Char('-') + m_identity.firmware;
}

void DriveModel::writeIdentification() {
    // Two characters a register, low byte first; a text shorter than 14 leaves zero words.
    const QByteArray text = releaseText().toLatin1().left(14);
    for (int i = 0; i < 7; ++i) {
        const quint8 lo = 2 * i < text.size() ? quint8(text.at(2 * i)) : 0;
        const quint8 hi = 2 * i + 1 < text.size() ? quint8(text.at(2 * i + 1)) : 0;
        // The text "AB" becomes 0x4241 in SoftRelease1. With an odd length the last used register
        // has a zero high byte.
        m_storage.setReg(QStringLiteral("SoftRelease%1").arg(i + 1), quint16(lo | (hi << 8)));
    }
}

bool DriveModel::modulationEnabled() const {
    return m_storage.coil(QStringLiteral("BlcOff")) && m_storage.coil(QStringLiteral("Enable"));
}

// Returns 0 or the exception code to answer with. The whole range is tested before execute()
// stores anything, so a refused request changes no cell. The order decides which code wins: a
// missing address comes before a read-only cell, and that before one locked while running.
int DriveModel::check(const ModbusPdu::Request& r) const {
    const bool bits = ModbusPdu::isBitFunction(r.function);
    // The end is computed as an int, so a range that passes 65535 does not wrap round to address
    // 0.
    for (int a = r.address; a < int(r.address) + r.count; ++a) {
        if (bits ? !m_storage.hasCoil(a) : !m_storage.hasRegister(a))
            return ModbusPdu::IllegalDataAddress;
    }
    if (!ModbusPdu::isWrite(r.function))
        return 0;
    for (int a = r.address; a < int(r.address) + r.count; ++a) {
        if (bits ? m_storage.isReportOnlyCoil(a) : m_storage.isReportOnlyRegister(a))
            return ModbusPdu::ParameterReadOnly;
    }
    // The lock depends on the two enabling coils alone, so it also applies while the drive is
    // tripped.
    if (modulationEnabled()) {
        for (int a = r.address; a < int(r.address) + r.count; ++a) {
            if (m_storage.isLockedWhileRunning(a, bits))
                return ModbusPdu::ParameterUnavailable;
        }
    }
    return 0;
}

// The request must already be decoded consistently: a write needs at least count entries in
// registers or bits, because the loops index them by count.
QByteArray DriveModel::execute(const ModbusPdu::Request& r) {
    const int exception = check(r);
    if (exception)
        return ModbusPdu::encodeException(r.function, quint8(exception));
    switch (r.function) {
    case ModbusPdu::ReadHoldingRegisters: {
        QVector<quint16> values(r.count);
        for (int i = 0; i < r.count; ++i)
            values[i] = m_storage.reg(r.address + i);
        return ModbusPdu::encodeReadRegistersAnswer(values);
    }
    case ModbusPdu::ReadCoils: {
        QVector<quint8> bits(r.count);
        for (int i = 0; i < r.count; ++i)
            bits[i] = m_storage.coil(r.address + i);
        return ModbusPdu::encodeReadCoilsAnswer(bits);
    }
    case ModbusPdu::WriteSingleRegister:
    case ModbusPdu::WriteMultipleRegisters:
        for (int i = 0; i < r.count; ++i)
            m_storage.setReg(r.address + i, r.registers.at(i));
        break;
    case ModbusPdu::WriteSingleCoil:
    case ModbusPdu::WriteMultipleCoils:
        for (int i = 0; i < r.count; ++i)
            m_storage.setCoil(r.address + i, r.bits.at(i));
        break;
    default:
        // check() has already run, so an unsupported function with a bad address is answered with
        // the address exception instead.
        return ModbusPdu::encodeException(r.function, ModbusPdu::IllegalFunction);
    }
    // Reads have returned by now. The answer is encoded from the request and not from the storage,
    // so it does not show what afterWrite() changes.
    afterWrite(r);
    return ModbusPdu::encodeWriteAnswer(r);
}

// Acts on the command coils after a coil write. Register writes return at once; their effect on
// speed and status appears with the next tick.
void DriveModel::afterWrite(const ModbusPdu::Request& r) {
    if (!ModbusPdu::isBitFunction(r.function))
        return;
    // Commands act at once, the way the drive's firmware picks them up in its next cycle.
    if (m_storage.coil(QStringLiteral("Reset"))) {
        resetTrips();
        // Clearing the coil makes the command a single pulse; left set, it would reset the trips
        // again at each later coil write.
        m_storage.setCoil(QStringLiteral("Reset"), 0);
    }
    if (m_storage.coil(QStringLiteral("Resetup"))) {
        if (m_template)
            m_storage.loadTemplate(*m_template, m_identity.schemaType);
        // The bit is cleared even when there is no template to load.
        m_storage.setCoil(QStringLiteral("Resetup"), 0);
    }
    updateStatus();
}

bool DriveModel::trip(int code) {
    if (!tripEntry(code))
        return false;
    m_trip = code;
    // The running procedure stops, but its request bit stays set. If modulation is still enabled
    // after the reset, tick() starts the procedure again from the beginning.
    m_autoSetupLeftMs = 0;
    // m_now is the drive's own clock, so the history follows a clock that was set by command. The
    // computer's time steps in while m_now is still invalid.
    pushHistory(code, m_now.isValid() ? m_now : QDateTime::currentDateTime());
    updateStatus();
    return true;
}

// Clears the current trip and its digit; the history registers keep their entries.
void DriveModel::resetTrips() {
    m_trip = 0;
    updateStatus();
}

void DriveModel::pushHistory(int code, const QDateTime& now) {
    static const char* const parts[] = {"_Year", "_Day", "_Minute"};
    // The oldest entry is overwritten first (3 to 4, 2 to 3, 1 to 2). Counting upwards would copy
    // entry 1 into all the others.
    for (int n = 4; n > 1; --n) {
        m_storage.setReg(QStringLiteral("History%1").arg(n),
                         m_storage.reg(QStringLiteral("History%1").arg(n - 1)));
        for (const char* p : parts) {
            m_storage.setReg(
                QStringLiteral("History%1").arg(n) + QLatin1String(p),
                m_storage.reg(QStringLiteral("History%1").arg(n - 1) + QLatin1String(p)));
        }
    }
    m_storage.setReg(QStringLiteral("History1"), quint16(code));
    m_storage.setReg(QStringLiteral("History1_Year"), quint16(now.date().year() - 2000));
    // The day counts from the start of the year and the time is in minutes since midnight: 1
    // February, 13:05 gives day 32 and minute 785.
    m_storage.setReg(QStringLiteral("History1_Day"), quint16(now.date().dayOfYear()));
    m_storage.setReg(QStringLiteral("History1_Minute"),
                     quint16(now.time().hour() * 60 + now.time().minute()));
}

// The value is stored at once and then again at the end of each updateStatus(). The address must
// be that of a register.
void DriveModel::hold(int address, quint16 value) {
    m_held.insert(address, value);
    applyHolds();
}

// The register keeps the held value until something writes it again; one that tick() computes
// moves on at the next tick.
void DriveModel::release(int address) {
    if (address < 0)
        m_held.clear();
    else
        m_held.remove(address);
}

void DriveModel::applyHolds() {
    for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it)
        m_storage.setReg(it.key(), it.value());
}

// Notes the wanted time without applying it, because the offset needs the wall clock that tick()
// receives. An invalid time drops the offset and any setting still pending.
void DriveModel::setClock(const QDateTime& at) {
    m_clockSet = at.isValid();
    m_clockAt = at;
    if (!m_clockSet)
        m_clockOffsetMs = 0;
}

void DriveModel::tick(int dtMs, const QDateTime& wallClock) {
    if (m_clockSet) {
        // The offset is fixed once and added at every later tick, so the clock runs on: a time one
        // hour ahead gives 3600000 ms.
        m_clockOffsetMs = wallClock.msecsTo(m_clockAt);
        m_clockSet = false;
    }
    const QDateTime now = wallClock.addMSecs(m_clockOffsetMs);
    m_now = now;
    const double dt = dtMs / 1000.0;
    DriveStorage& s = m_storage;

    // A commissioning procedure (auto-setup or the sensor's correction angle) starts when its
    // request bit is set and modulation is enabled, and runs at standstill; at its end the
    // drive clears the request bit.
    const bool running = modulationEnabled() && !isTripped();
    // One procedure runs at a time, and AutoSetup goes first if both bits are set. The other bit
    // stays set, so its procedure follows when the first has ended.
    if (running && m_autoSetupLeftMs == 0) {
        for (const char* bit : procedureBits) {
            if (s.coil(QString::fromLatin1(bit))) {
                m_autoSetupLeftMs = AutoSetupMs;
                m_procedureBit = QString::fromLatin1(bit);
                break;
            }
        }
    }
    if (m_autoSetupLeftMs > 0) {
        if (!running) {
            // Losing modulation or tripping abandons the procedure with its request bit still set,
            // so it starts over with the full time later.
            m_autoSetupLeftMs = 0;
        } else {
            m_autoSetupLeftMs -= dtMs;
            if (m_autoSetupLeftMs <= 0) {
                m_autoSetupLeftMs = 0;
                s.setCoil(m_procedureBit, 0);
            }
        }
    }

    const double reference = s.value(QStringLiteral("Step0Nr"));
    const double direction = s.coil(QStringLiteral("Direct")) ? -1.0 : 1.0;
    // Without modulation, or during a procedure, the target is 0 and the speed ramps down at the
    // usual rate instead of dropping at once.
    const double target = running && !autoSetupRunning() ? reference * direction : 0.0;
    const double before = m_speed;
    m_speed = approach(m_speed, target, AccelerationRadS2 * dt);
    // The test avoids a division by zero in the zero-length tick that setup() makes.
    const double accel = dt > 0 ? (m_speed - before) / dt : 0.0;

    // Friction, inertia and a constant part of 5 with the sign of the speed. At a steady 100 rad/s
    // this is 5 + 0 + 5 = 10, so iq is 2 and iss about 3.6.
    const double torque = running ? 0.05 * m_speed + 0.02 * accel + (m_speed >= 0 ? 5 : -5) : 0.0;
    const double id = running ? 3.0 : 0.0;
    const double iq = running ? torque * 0.2 : 0.0;
    const double iss = std::sqrt(id * id + iq * iq);
    const int zp = 2;
    // Electrical frequency in Hz from the shaft speed in rad/s: about 157 rad/s with zp = 2 gives
    // 50 Hz, where Us below reaches its ceiling of 380.
    const double fs = std::abs(m_speed) * zp / (2 * M_PI);
    // fmod() keeps the sign of its argument, so 360 is added first for reverse rotation: from 5
    // degrees, a turn of -15 gives 350. This holds as long as one tick turns back by no more than
    // 360 degrees.
    m_angle = std::fmod(m_angle + m_speed * dt * 180.0 / M_PI + 360.0, 360.0);
    m_elAngle = std::fmod(m_elAngle + 2 * M_PI * fs * dt, 2 * M_PI);
    // A first-order lag towards a temperature that rises with the current. Capping the factor at 1
    // makes a very long tick land on that temperature instead of beyond it.
    m_tInv += (25.0 + 2.0 * iss - m_tInv) * std::min(1.0, dt / 60.0);
    m_tRect += (25.0 + 1.0 * iss - m_tRect) * std::min(1.0, dt / 90.0);
    if (running)
        m_workSeconds += dt;

    // updateStatus() reads this value back to decide whether the speed has been reached, so it
    // must be stored before that call.
    s.setValue(QStringLiteral("Zadanie"), target);
    s.setValue(QStringLiteral("TechParam"), 0.0);
    s.setValue(QStringLiteral("Nr"), m_speed);
    s.setValue(QStringLiteral("Iss"), iss);
    s.setValue(QStringLiteral("Torque"), torque);
    s.setValue(QStringLiteral("Iq"), iq);
    s.setValue(QStringLiteral("Id"), id);
    s.setValue(QStringLiteral("Udc"), 540.0 + 2.0 * std::sin(m_elAngle * 6) - (running ? 5 : 0));
    s.setValue(QStringLiteral("t_inv"), m_tInv);
    s.setValue(QStringLiteral("t_rect"), m_tRect);
    s.setValue(QStringLiteral("Ar"), m_angle);
    s.setValue(QStringLiteral("Us"), running ? std::min(380.0, 380.0 * fs / 50.0) : 0.0);
    // Turns the effective current into a peak value; the three phases below are 120 degrees apart
    // and add up to zero.
    const double amp = iss * std::sqrt(2.0);
    s.setValue(QStringLiteral("Iu"), amp * std::sin(m_elAngle));
    s.setValue(QStringLiteral("Iv"), amp * std::sin(m_elAngle - 2 * M_PI / 3));
    s.setValue(QStringLiteral("Iw"), amp * std::sin(m_elAngle + 2 * M_PI / 3));
    s.setValue(QStringLiteral("VIN1"), 5.0);
    s.setValue(QStringLiteral("Fis"), running ? 0.9 : 0.0);
    s.setValue(QStringLiteral("Power"), torque * m_speed / 1000.0);
    s.setValue(QStringLiteral("Fs"), fs);
    const quint32 work = quint32(m_workSeconds);
    // Whole seconds split into a high and a low word: 70000 s is stored as 1 and 4464.
    s.setReg(QStringLiteral("WorkTime"), quint16(work >> 16));
    s.setReg(QStringLiteral("WorkTime_fr"), quint16(work & 0xFFFF));

    // The drive's clock: years from 2000, month and day from 0, time of day as the clock counts.
    const QDate d = now.date();
    const QTime t = now.time();
    s.setReg(QStringLiteral("Year"), quint16(d.year() - 2000));
    s.setReg(QStringLiteral("Mounth"), quint16(d.month() - 1));
    s.setReg(QStringLiteral("Day"), quint16(d.day() - 1));
    s.setReg(QStringLiteral("Hour"), quint16(t.hour()));
    s.setReg(QStringLiteral("Minute"), quint16(t.minute()));
    s.setReg(QStringLiteral("Second"), quint16(t.second()));

    // Outputs: relay 1 while the motor is driven, transistor 1 once the speed is reached.
    s.setCoil(QStringLiteral("ROUT1_State"), running ? 1 : 0);
    s.setCoil(QStringLiteral("TOUT1_State"), running && std::abs(m_speed - target) < 0.5 ? 1 : 0);
    // The output coils must be set before they are gathered into the registers, and updateStatus()
    // comes last because it puts the held values back over both.
    updateIoRegisters();
    updateStatus();
}

void DriveModel::updateIoRegisters() {
    DriveStorage& s = m_storage;
    // Bits are collected here first, so a register is written once with its complete word:
    // TOUT1_State and TOUT3_State set give 5 in TOUT_Reg.
    QMap<QString, quint16> words;
    for (const IoBit& b : ioBits) {
        const QString reg = QString::fromLatin1(b.reg);
        quint16& word = words[reg]; // every register gets written, cleared bits included
        if (s.coil(QString::fromLatin1(b.coil)))
            word |= quint16(1u << b.bit);
    }
    for (auto it = words.begin(); it != words.end(); ++it)
        s.setReg(it.key(), it.value());
}

void DriveModel::updateStatus() {
    DriveStorage& s = m_storage;
    // The trip digits are cleared first, since an earlier trip may have used another position than
    // the current one.
    for (int p : {1, 2, 3, 4, 5, 6})
        s.setReg(statusName(p), 0);
    if (const TripEntry* t = tripEntry(m_trip))
        s.setReg(statusName(t->position), quint16(t->digit));

    const bool blcOff = s.coil(QStringLiteral("BlcOff"));
    const bool enable = s.coil(QStringLiteral("Enable"));
    // The two coils add up in one digit: 1 for BlcOff, 2 for Enable, 3 when both are set.
    s.setReg(statusName(8), quint16((blcOff ? 1 : 0) | (enable ? 2 : 0)));

    // 0 while tripped, 1 when not at speed or without modulation, 2 once the speed is within 0.5
    // of the target.
    int ready = 0;
    if (!isTripped()) {
        const double target = s.value(QStringLiteral("Zadanie"));
        ready = modulationEnabled() && std::abs(m_speed - target) < 0.5 ? 2 : 1;
    }
    s.setReg(statusName(9), quint16(ready));
    s.setReg(statusName(10), quint16((s.coil(QStringLiteral("IND1_State")) ? 1 : 0) |
                                     (s.coil(QStringLiteral("IND2_State")) ? 2 : 0)));
    s.setReg(statusName(12), s.coil(QStringLiteral("MODBUS_AcsMode")) ? 1 : 0);

    int mode = 0;
    for (const ModeEntry& m : modeTable) {
        const bool on = m.coil ? s.coil(QString::fromLatin1(m.coil)) != 0 : autoSetupRunning();
        if (on) {
            mode = m.digit;
            break;
        }
    }
    s.setReg(statusName(13), quint16(mode));

    // Constant power above the nominal speed of the active set.
    int set = int(s.reg(QStringLiteral("CurrParamSet"))) + 1;
    if (set < 1 || set > 4)
        set = 1;
    const QString nrnom = QStringLiteral("Nrnom%1").arg(set);
    const RegisterRow* row = s.map().findRow(nrnom);
    // Stays 0 when the map has no such row; the test below then leaves position 14 at 0.
    double nominal = 0.0;
    if (row)
        nominal = Codec::decodeSingle(qint16(s.reg(row->addr)), *row) *
                  Codec::speedFactor(nrnom, m_identity.schemaType);
    s.setReg(statusName(14), nominal > 0 && std::abs(m_speed) > nominal ? 8 : 0);
    // This must stay last: the lines above have just rewritten the status registers, held ones
    // included.
    applyHolds();
}
