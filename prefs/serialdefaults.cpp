// The five serial defaults of the serial settings dialog's "As default", written together so
// that a run killed half-way or a second run at the same time never mixes two sets of them.
#include "prefs/serialdefaults.h"

#include "platform/platform.h"
#include "shell/state.h"

#include <cstdio>

int16_t writeSerialDefaults() {
    char increment[16];
    std::snprintf(increment, sizeof increment, "%d", static_cast<int>(serialIncrement));
    const LPCSTR keys[] = {"SerialNumberFillChar", "IncrementSerial", "SaveSerialNumberValue",
                           "SerialNumberPrefix", "SerialNumber"};
    const LPCSTR values[] = {serialFillChar, increment, saveSerial ? "1" : "0", serialPrefix,
                             serialNumbering ? "1" : "0"};
    WritePrivateProfileStrings(PROFILE_SECTION, keys, values, 5, PROFILE_FILE);
    return 1;
}
