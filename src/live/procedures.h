#pragma once

#include <QString>

class RequestEngine;

// The commissioning commands of a schema window's task bar. The drive runs the procedures
// itself; the program only sets the request bit and tells the user what to do next. Both
// procedures refuse while modulation is enabled (the drive is unblocked). Each command asks
// first (the motor moves, or every setting is lost); "Нет" sends nothing.
class CommissioningProcedures {
public:
    explicit CommissioningProcedures(RequestEngine* engine) : m_engine(engine) {}

    // "Определение угла коррекции датчика скорости": the bit of set 1 whichever set is active.
    void angleCorrection();
    // "Запуск Автонастройки ПЧ".
    void autoSetup();
    // "Сброс настроек": asked, then no message.
    void resetSettings();

    // The questions asked before each command.
    static QString angleQuestion();
    static QString autoSetupQuestion();
    static QString resetQuestion();

private:
    RequestEngine* m_engine;
};
