#pragma once

#include "core/schema_types.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The six lamp pictures of the status panel.
enum class StatusLamp { GreenOff, GreenOn, RedOff, RedOn, YellowOff, YellowOn };

// "GreenOff", "RedOn", ...
const char* statusLampName(StatusLamp lamp);

// One row of the status panel: a label, a lamp and a text; three rows have a child row.
struct StatusRowLook {
    QString label;
    StatusLamp lamp = StatusLamp::GreenOff;
    QString text;
    bool hasChild = false;
    StatusLamp childLamp = StatusLamp::GreenOff;
    QString childText;
};

constexpr int StatusRowCount = 12;
constexpr int StatusRegisterCount = 12;

// What the status panel shows, and what the last status line said of the command bits.
struct StatusLook {
    std::array<StatusRowLook, StatusRowCount> rows;
    // Fourteen characters: the twelve hexadecimal digits, blanks after the 6th and the 9th.
    QString statusText;
    // The trips the drive reports, each as its row shows it ("П4: C [Защита от ...]"); empty
    // while it reports none.
    QStringList trips;
    // Set only by a status line whose position 8 carries a known value.
    std::optional<bool> driveUnblocked;
    std::optional<bool> referenceEnabled;
};

namespace StatusDecode {

// The panel before any status line was read.
StatusLook initialLook();

// The status text of the twelve registers (positions 1..6, 8..10, 12..14).
QString statusText(const std::array<int, StatusRegisterCount>& registers);

// The panel after a status line: rows the line does not change keep what `previous` shows.
// A digit that has no entry in a row's list shows "[Код X]" (X its hexadecimal digit); its lamp
// is on like that of any entry but the first. Every trip listed in `trips` has its row's lamp on.
StatusLook decode(const std::array<int, StatusRegisterCount>& registers, SchemaType schemaType,
                  const StatusLook& previous);

} // namespace StatusDecode
