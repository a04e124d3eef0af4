// The serial numbers as the profile keeps them: the next number (SerialNumberStart) and the
// step (IncrementSerial), read and written in one place.
#pragma once

#include <cstdint>

// SerialNumberStart from the profile in 32 bits, or def when the key holds no number.
int32_t readSerialStart(int32_t def);
// The step kept as IncrementSerial: a number from -32768 to 32767 other than 0, else 1.
int16_t storedSerialStep();
// Writes value as SerialNumberStart; false when the profile write failed.
bool writeSerialStart(int32_t value);
