#pragma once

#include <QString>

class QTranslator;

// Qt's own texts in Russian: the file dialogs, the buttons of message boxes, the context menus
// of edit fields. They come from Qt's translation of its base module (qtbase_ru.qm), which the
// system's Qt installs apart from the library.
namespace QtTranslations {

// Where the system's Qt keeps its translations.
QString systemFolder();

// Loads qtbase_ru.qm from the folder and installs it in the running application. The
// translator belongs to the application; deleting it takes it out again. nullptr when the file
// is missing or unreadable: that is no error, the dialogs then stay in English.
QTranslator* install(const QString& folder = systemFolder());

} // namespace QtTranslations
