#pragma once

#include "drive_model.h"
#include "modbus_slave.h"

#include <memory>

class FakeTransport;

// The simulated drive run inside the test, answering through a FakeTransport.
class InProcessDrive {
public:
    // Loads the delivered register map of the program folder; false when it is missing.
    bool setup(int protocol, quint8 address = 1, const QString& type = QStringLiteral("VIC"),
               int size = 4);
    // Answers every frame written to the transport after answerDelayMs.
    void attach(FakeTransport* transport, int answerDelayMs = 1);

    DriveModel& model() { return m_model; }
    ModbusSlave& slave() { return *m_slave; }
    const RegisterMap& map() const { return m_model.storage().map(); }
    int addr(const QString& name2) const { return m_model.storage().addressOf(name2); }

private:
    DriveModel m_model;
    std::unique_ptr<ModbusSlave> m_slave;
};
