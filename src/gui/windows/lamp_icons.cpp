#include "lamp_icons.h"

#include "gui/live/lamp_picture.h"

namespace {

struct LampLook {
    Lamp lamp;
    const char* name;
    StatusLamp picture;
};

const LampLook looks[] = {
    {Lamp::GreenOff, "GreenOff", StatusLamp::GreenOff},
    {Lamp::GreenOn, "GreenOn", StatusLamp::GreenOn},
    {Lamp::YellowOff, "YellowOff", StatusLamp::YellowOff},
    {Lamp::YellowOn, "YellowOn", StatusLamp::YellowOn},
    {Lamp::RedOff, "RedOff", StatusLamp::RedOff},
    {Lamp::RedOn, "RedOn", StatusLamp::RedOn},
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
    return LampPicture::pixmap(lookOf(lamp).picture, size);
}

const char* name(Lamp lamp) {
    return lookOf(lamp).name;
}

} // namespace LampIcons
