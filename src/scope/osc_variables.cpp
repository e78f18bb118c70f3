#include "scope/osc_variables.h"

#include <iterator>

namespace {

// Item 19 reads "АЦП CN2" although its register is CIN2: users know it by that text, and the
// stored combo text of earlier sessions must still select it.
const OscVariable variables[] = {
    {"нет", "", "[]"},
    {"Задание", "Zadanie", "[об/мин]"},
    {"ТехПараметр", "TechParam", "[%]"},
    {"Скорость Nr", "Nr", "[об/мин]"},
    {"Ток Is", "Iss", "[А]"},
    {"Момент", "Torque", "[Нм]"},
    {"Активный ток Iq", "Iq", "[А]"},
    {"Реактивный ток Id", "Id", "[А]"},
    {"Напряжение в звене Udc", "Udc", "[В]"},
    {"Температура инвертора Tinv", "t_inv", "[гр. С]"},
    {"Температура выпрямителя Trect", "t_rect", "[гр. С]"},
    {"Угол поворота ротора", "Ar", "[Град]"},
    {"Напряжение фазы статора Us", "Us", "[В]"},
    {"Ток фазы статора Iu", "Iu", "[А]"},
    {"Ток фазы статора Iv", "Iv", "[А]"},
    {"Ток фазы статора Iw", "Iw", "[А]"},
    {"АЦП VIN1", "VIN1", "[В]"},
    {"АЦП VIN2", "VIN2", "[В]"},
    {"АЦП CIN1", "CIN1", "[мА]"},
    {"АЦП CN2", "CIN2", "[мА]"},
};

} // namespace

namespace OscVariables {

int count() {
    return static_cast<int>(std::size(variables));
}

const OscVariable& at(int index) {
    return variables[index >= 0 && index < count() ? index : 0];
}

QString text(int index) {
    return QString::fromUtf8(at(index).text);
}

int indexOf(const QString& text) {
    for (int i = 0; i < count(); ++i) {
        if (text == QString::fromUtf8(variables[i].text))
            return i;
    }
    return -1;
}

QString name(int index) {
    return QString::fromUtf8(at(index).name);
}

QString unit(int index) {
    return QString::fromUtf8(at(index).unit);
}

QString unitLabel(int index) {
    return unit(index) + QStringLiteral(" в 1 В");
}

} // namespace OscVariables
