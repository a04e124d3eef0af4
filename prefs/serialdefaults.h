// The serial-number settings kept as defaults for later runs.
#pragma once

#include <cstdint>

// Writes SerialNumberFillChar, IncrementSerial, SaveSerialNumberValue, SerialNumberPrefix and
// SerialNumber, in that order, in one replacement of the profile under the profile folder's
// lock (never SerialNumberStart, which only a print job keeps). Returns 1.
int16_t writeSerialDefaults();
