#pragma once

// Enabled state of the link commands of one schema window; the main window reads it when it
// re-evaluates its actions.
struct LinkCommands {
    bool connect = true;
    bool disconnect = false;
    bool receiveAll = false;   // "Параметры ПЧ в схему"
    bool transmitAll = false;  // "Параметры схемы в ПЧ"
    bool writeEdited = false;  // "Записать изменения в ПЧ"
    bool stopTransfer = false; // "Прервать передачу"
    bool monitoring = false; // "Запустить мониторинг" / "Остановить мониторинг"
    bool sensorAngle = false; // "Определение угла коррекции датчика скорости"
    bool statusLine = false;    // "Строка состояния"
    bool settingsReset = false; // "Сброс настроек"
    bool autoSetup = false;     // "Запуск Автонастройки ПЧ"
    bool controlPanel = false;
};
