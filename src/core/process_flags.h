#pragma once

// Two switches of the main window that change how parameters travel to the drive. They are
// process-wide: every schema window reads them when it writes or transfers.
namespace ProcessFlags {

// Set: a value committed in a connected window is written to the drive at once. Clear: edits
// are only marked and sent later with "Записать изменения в ПЧ". Starts set.
bool immediateWrite();
void setImmediateWrite(bool on);

// Set: bulk receive and transmit go one parameter at a time instead of in register blocks.
// Starts clear on every run.
bool compatibility();
void setCompatibility(bool on);

} // namespace ProcessFlags
