#pragma once

#include "drive_storage.h"

#include "modbus/modbus_pdu.h"

#include <QDateTime>
#include <QMap>
#include <QString>

// One simulated drive: its storage, the rules a master's request meets, and the life of the
// drive (speed following the reference, currents, temperatures, clock, status line, trips,
// commissioning procedures) advanced by tick().
class DriveModel {
public:
    struct Identity {
        SchemaType schemaType = SchemaType::Vic; // a creatable type
        int powerSize = 4;                       // one-based
        QString firmware = QStringLiteral("060315");
    };

    DriveModel();

    // Builds the storage over the map; the template (when given) sets the parameters.
    void setup(const RegisterMap& map, const Identity& identity,
               const SchemaDocument* templateDoc = nullptr);
    DriveStorage& storage() { return m_storage; }
    const DriveStorage& storage() const { return m_storage; }
    const Identity& identity() const { return m_identity; }
    // "VIC-032-060315": type, size code, firmware.
    QString releaseText() const;

    // Executes a well-formed request; the answer PDU (an exception answer when refused).
    QByteArray execute(const ModbusPdu::Request& request);
    // The exception a request would meet, 0 when it would be carried out.
    int check(const ModbusPdu::Request& request) const;

    // Advances the drive by dtMs milliseconds of its life; the clock registers show `now`.
    void tick(int dtMs, const QDateTime& now);

    // Trips with a trip-history code (1..20 as the history shows them); false for an unknown code.
    bool trip(int code);
    // What the Reset command does: clears the trips.
    void resetTrips();

    // Registers the console holds at a value against the drive's own movement (status
    // positions, clock, I/O states); release(-1) lets all of them go.
    void hold(int address, quint16 value);
    void release(int address);
    bool isHeld(int address) const { return m_held.contains(address); }
    // The drive's clock runs on from `at`; an invalid time puts it back on the real time.
    void setClock(const QDateTime& at);

    bool modulationEnabled() const; // BlcOff and Enable
    bool isTripped() const { return m_trip != 0; }
    bool autoSetupRunning() const { return m_autoSetupLeftMs > 0; }
    double speed() const { return m_speed; }

    static constexpr double AccelerationRadS2 = 100.0;
    static constexpr int AutoSetupMs = 3000;

private:
    void afterWrite(const ModbusPdu::Request& request);
    void writeIdentification();
    void updateStatus();
    void updateIoRegisters();
    void pushHistory(int code, const QDateTime& now);
    void applyHolds();

    DriveStorage m_storage;
    Identity m_identity;
    const SchemaDocument* m_template = nullptr;
    QDateTime m_now;
    double m_speed = 0.0;   // rad/s, signed
    double m_angle = 0.0;   // degrees
    double m_elAngle = 0.0; // radians, for the phase currents
    double m_tInv = 25.0;
    double m_tRect = 25.0;
    double m_workSeconds = 0.0;
    int m_trip = 0;            // history code of the active trip
    int m_autoSetupLeftMs = 0; // a commissioning procedure runs this much longer
    QString m_procedureBit;    // the request bit of the running procedure
    QMap<int, quint16> m_held;
    qint64 m_clockOffsetMs = 0;
    bool m_clockSet = false;
    QDateTime m_clockAt; // asked for, taken up at the next tick
};
