#pragma once

class RequestEngine;

// The commissioning commands of a schema window's task bar. The drive runs the procedures
// itself; the program only sets the request bit and tells the user what to do next. Both
// procedures refuse while modulation is enabled (the drive is unblocked).
class CommissioningProcedures {
public:
    explicit CommissioningProcedures(RequestEngine* engine) : m_engine(engine) {}

    // "Определение угла коррекции датчика скорости": the bit of set 1 whichever set is active.
    void angleCorrection();
    // "Запуск Автонастройки ПЧ".
    void autoSetup();
    // "Сброс настроек": no question, no message.
    void resetSettings();

private:
    RequestEngine* m_engine;
};
