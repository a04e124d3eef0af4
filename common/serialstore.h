// The serial numbers as the profile keeps them: the next number (SerialNumberStart) and the
// step (IncrementSerial), read and written in one place, and a job's numbers claimed and
// settled there.
#pragma once

#include <cstdint>
#include <string>

// SerialNumberStart from the profile in 32 bits, or def when the key holds no number.
int32_t readSerialStart(int32_t def);
// The step kept as IncrementSerial: a number from -32768 to 32767 other than 0, else 1.
int16_t storedSerialStep();
// Writes value as SerialNumberStart; false when the profile write failed.
bool writeSerialStart(int32_t value);
// value + times x step, held to 32 bits instead of wrapping.
int32_t advanceSerial(int32_t value, int step, long times);
// The serial numbers of one job. With saveSerial set, taking the numbers and storing the next
// start is one step under the profile folder's lock, so that jobs running at the same time get
// ranges of their own: the job claims as many numbers as it can print, and gives back what it
// did not use (all of them when nothing was delivered) unless a later job claimed after it.
struct SerialClaim {
    bool claimed = false;
    bool hadKey = false; // SerialNumberStart was in the profile before the claim
    int32_t start = 0;
    int32_t end = 0;
    std::string error; // why the numbers could not be claimed; empty when they were
};
SerialClaim claimSerials(long labels);
// A delivered job keeps the numbers it printed; any other gives them all back.
void settleSerials(const SerialClaim& c, bool delivered);
// The step the serial settings dialog showed and took; before that dialog has run, the step
// kept in the profile, read by the same rule as the dialog reads it.
int16_t serialStep();
