#include "process_flags.h"

namespace {
// Everything runs on the user-interface thread, so plain flags are enough.
bool immediateWriteFlag = true;
bool compatibilityFlag = false;
} // namespace

namespace ProcessFlags {

bool immediateWrite() {
    return immediateWriteFlag;
}
void setImmediateWrite(bool on) {
    immediateWriteFlag = on;
}
bool compatibility() {
    return compatibilityFlag;
}
void setCompatibility(bool on) {
    compatibilityFlag = on;
}

} // namespace ProcessFlags
