#include "lamp_icons.h"

#include "app_icons.h"

namespace {

struct LampLook {
    Lamp lamp;
    const char* name;
    const char* resource;
};

const LampLook looks[] = {
    {Lamp::GreenOff, "GreenOff", ":/icons/lamp_green_off.svg"},
    {Lamp::GreenOn, "GreenOn", ":/icons/lamp_green_on.svg"},
    {Lamp::YellowOff, "YellowOff", ":/icons/lamp_yellow_off.svg"},
    {Lamp::YellowOn, "YellowOn", ":/icons/lamp_yellow_on.svg"},
    {Lamp::RedOff, "RedOff", ":/icons/lamp_red_off.svg"},
    {Lamp::RedOn, "RedOn", ":/icons/lamp_red_on.svg"},
};

const LampLook& lookOf(Lamp lamp) {
    for (const LampLook& l : looks) {
        if (l.lamp == lamp)
            return l;
    }
    return looks[0];
}

} // namespace

namespace LampIcons {

QPixmap pixmap(Lamp lamp, int size) {
    return AppIcons::render(QString::fromLatin1(lookOf(lamp).resource), size);
}

const char* name(Lamp lamp) {
    return lookOf(lamp).name;
}

} // namespace LampIcons
