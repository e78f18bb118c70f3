#pragma once

#include <QString>

// The variables a channel can show: combo text, register-map name (empty for "нет") and the
// unit label put before " в 1 В".
struct OscVariable {
    const char* text;
    const char* name;
    const char* unit;
};

namespace OscVariables {

int count();
const OscVariable& at(int index);
QString text(int index);
// The variable a stored combo text names; -1 for a text of no variable.
int indexOf(const QString& text);
QString name(int index);
QString unit(int index);
// The unit label of the scale field: "[об/мин] в 1 В".
QString unitLabel(int index);

} // namespace OscVariables
