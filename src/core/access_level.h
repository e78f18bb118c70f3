#pragma once

// What the user of this program run may change. The program starts at Basic; "Доступ" grants
// User or Setup with their passwords, and Hidden with the hidden password under "Наладчик".
enum class AccessLevel {
    Basic = 0,
    User = 1,
    Setup = 2,
    Hidden = 3,
};

namespace AccessLevels {

// Above the basic level: edits may be held back for a later write, and the transfers of a
// whole schema to the drive are offered.
constexpr bool aboveBasic(AccessLevel level) {
    return level != AccessLevel::Basic;
}

} // namespace AccessLevels
