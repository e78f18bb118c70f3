#include "access_levels.h"

namespace {

struct LevelInfo {
    const char* choice; // empty for the hidden level
    const char* status;
};

const char* const hiddenName = "Developer";

const LevelInfo levels[] = {
    {"Базовые права", "Уровень доступа: базовый"},
    {"Пользователь", "Уровень доступа: пользователь"},
    {"Наладчик", "Уровень доступа: наладчик"},
    {"", nullptr}, // the hidden level's text is made from its name
};

} // namespace

namespace AccessLevels {

QString statusText(AccessLevel level) {
    if (level == AccessLevel::Hidden)
        return QStringLiteral("Access rights: ") + hiddenLevelName();
    return QString::fromUtf8(levels[static_cast<int>(level)].status);
}

QStringList dialogChoices() {
    QStringList out;
    for (const LevelInfo& l : levels) {
        if (*l.choice)
            out << QString::fromUtf8(l.choice);
    }
    return out;
}

QString hiddenLevelName() {
    return QString::fromLatin1(hiddenName);
}

} // namespace AccessLevels
