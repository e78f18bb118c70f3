#pragma once

#include <QWidget>

// The topics of the help file, by the context number of their anchor. F1 shows the topic of
// the focused control or of its nearest parent that has one.
enum class HelpTopic {
    MainWindow = 1,         // "Главное окно программы"
    SchemaWindow = 5,       // "Окно схемы"
    SchemaParameters = 6,   // "Параметры схемы"
    ConnectionSettings = 9, // "Настройки соединения"
    AccessLevels = 10,      // "Уровни доступа"
    Monitor = 11,           // "Монитор"
    ParameterTree = 14,     // "Дерево параметров"
    SpreadsheetExport = 18, // "Экспорт в MS Excel"
    Oscilloscope = 21,      // "Осциллограф"
    Cyclogram = 22,         // "Циклограмма"
    ControlPanel = 23,      // "Панель управления"
};

namespace HelpTopics {

// The property the help viewer looks for.
constexpr const char* property = "helpContext";

inline void attach(QWidget* widget, HelpTopic topic) {
    widget->setProperty(property, static_cast<int>(topic));
}

} // namespace HelpTopics
