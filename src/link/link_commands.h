#pragma once

#include "core/access_level.h"
#include "link/drive_link.h"

// What decides which link commands of a schema window may be used. Each fact has one owner
// (the link, the request engine, the editor); the commands are computed from them alone, so
// the order in which they changed cannot matter.
struct LinkFacts {
    DriveLink::State link = DriveLink::State::Offline;
    bool chainRunning = false; // a bulk transfer, or the read for a comparison, runs
    bool stopAsked = false; // "Прервать передачу" was pressed; the chain ends at its next step
    AccessLevel accessLevel = AccessLevel::Basic;
    bool anyEdited = false; // a parameter row carries the edited mark
};

// Enabled state of the link commands of one schema window; the window applies it to its
// actions and the control panel, the main window reads it when it re-evaluates its own.
struct LinkCommands {
    bool connect = true;
    bool disconnect = false;
    bool receiveAll = false;       // "Параметры ПЧ в схему"
    bool transmitAll = false;      // "Параметры схемы в ПЧ"
    bool writeEdited = false;      // "Записать изменения в ПЧ"
    bool stopTransfer = false;     // "Прервать передачу"
    bool compareWithDrive = false; // "Сравнить с ПЧ"
    bool monitoring = false; // "Запустить мониторинг" / "Остановить мониторинг"
    bool sensorAngle = false; // "Определение угла коррекции датчика скорости"
    bool statusLine = false;    // "Строка состояния"
    bool settingsReset = false; // "Сброс настроек"
    bool autoSetup = false;     // "Запуск Автонастройки ПЧ"
    bool controlPanel = false;

    bool operator==(const LinkCommands& other) const;
    bool operator!=(const LinkCommands& other) const { return !(*this == other); }
};

LinkCommands enabledCommands(const LinkFacts& facts);
