#include "params/sections.h"

namespace Sections {

namespace {

struct Section {
    const char* caption;
    const char* row;
    bool allLevels;
    bool hidden;
};

const Section sections[Count] = {
    {"Набор параметров 1", "ParamSet1", true, false},
    {"Набор параметров 2", "ParamSet2", true, false},
    {"Набор параметров 3", "ParamSet3", true, false},
    {"Набор параметров 4", "ParamSet4", true, false},
    {"История отключений", "History", false, false},
    {"Инициализация", "Initialisation", false, false},
    {"Меню наладчика", "MenuServiceman", false, true},
    {"Специальные режимы", "SpecModes", false, false},
};

const Section* find(int section) {
    return section >= 1 && section <= Count ? &sections[section - 1] : nullptr;
}

} // namespace

QStringList captions() {
    QStringList list;
    for (const Section& s : sections)
        list << QString::fromUtf8(s.caption);
    return list;
}

QString rowName(int section) {
    const Section* s = find(section);
    return s ? QLatin1String(s->row) : QString();
}

bool expandsAllLevels(int section) {
    const Section* s = find(section);
    return s && s->allLevels;
}

bool linkHidden(int section) {
    const Section* s = find(section);
    return s && s->hidden;
}

} // namespace Sections
