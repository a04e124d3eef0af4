#include "common/serialstore.h"

#include "common/profilekeys.h"
#include "common/state.h"
#include "platform/profilelock.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The key's text as a number; false when it does not begin with one.
bool readNumber(const ProfileKey& key, long long& value) {
    char buf[32];
    readKeyText(buf, sizeof buf, key, "");
    char* end = nullptr;
    value = std::strtoll(buf, &end, 10);
    return end != buf;
}

} // namespace

int32_t readSerialStart(int32_t def) {
    long long v = 0;
    if (!readNumber(keys::serialNumberStart, v)) return def;
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

int16_t storedSerialStep() {
    long long v = 0;
    if (!readNumber(keys::incrementSerial, v) || v == 0 || v < INT16_MIN || v > INT16_MAX) return 1;
    return static_cast<int16_t>(v);
}

bool writeSerialStart(int32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(value));
    return writeKey(keys::serialNumberStart, buf);
}

int32_t advanceSerial(int32_t value, int step, long times) {
    long long v = static_cast<long long>(value) + static_cast<long long>(step) * times;
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

namespace {

// Whether labels numbers from start on (and the next number after them) stay within 32 bits.
bool serialsFit(int32_t start, int step, long labels) {
    long long next = static_cast<long long>(start) + static_cast<long long>(step) * labels;
    return next <= INT32_MAX && next >= INT32_MIN;
}

// A negative step counts down, towards the smallest number kept.
std::string serialsPassMessage() {
    if (serialStep() < 0)
        return "The serial numbers would pass " + std::to_string(INT32_MIN) +
               ": nothing was printed. Set a higher next number.";
    return "The serial numbers would pass " + std::to_string(INT32_MAX) +
           ": nothing was printed. Set a lower next number.";
}

} // namespace

SerialClaim claimSerials(long labels) {
    SerialClaim c;
    c.start = serialNext;
    if (!serialNumbering) return c;
    if (!saveSerial) {
        if (!serialsFit(serialNext, serialStep(), labels)) c.error = serialsPassMessage();
        return c;
    }
    int lock = AcquireProfileLock();
    if (lock < 0) {
        int error = errno ? errno : EIO;
        char why[1024];
        if (!ProfileFolderTrusted(why, sizeof why))
            c.error = std::string("The serial numbers could not be claimed: ") + why +
                      ". Nothing was printed.";
        else
            c.error = std::string("The serial numbers could not be claimed: the profile folder's "
                                  "lock mardex.ini.lock cannot be taken (") +
                      std::strerror(error) + "). Nothing was printed.";
        return c;
    }
    char probe[4];
    c.hadKey = GetPrivateProfileString(PROFILE_SECTION, keys::serialNumberStart.name, "", probe,
                                       sizeof probe, PROFILE_FILE) > 0;
    if (serialNext == serialNextStored) serialNext = readSerialStart(serialNext);
    c.start = serialNext;
    if (!serialsFit(c.start, serialStep(), labels)) {
        c.error = serialsPassMessage();
    } else {
        c.end = advanceSerial(c.start, serialStep(), labels);
        if (writeSerialStart(c.end)) {
            serialNextStored = c.end;
            c.claimed = true;
        } else {
            char reason[4096 + 256];
            GetProfileWriteError(reason, sizeof reason);
            c.error = std::string("The serial numbers could not be claimed: ") + reason +
                      ". Nothing was printed.";
        }
    }
    ReleaseProfileLock(lock);
    return c;
}

void settleSerials(const SerialClaim& c, bool delivered) {
    if (!delivered) serialNext = c.start;
    if (!saveSerial || !c.error.empty()) return;
    int lock = AcquireProfileLock();
    // Without the lock nothing is written: a job that claimed after this one may be writing.
    if (lock < 0) return;
    int32_t stored = readSerialStart(serialNext);
    if (c.claimed) {
        if (stored == c.end && !delivered && !c.hadKey)
            WritePrivateProfileString(PROFILE_SECTION, keys::serialNumberStart.name, nullptr,
                                      PROFILE_FILE);
        else if (stored == c.end)
            writeSerialStart(serialNext);
        // Otherwise a job that claimed after this one has stored a start past these numbers:
        // it stands, and the next job here continues from it.
        serialNextStored = serialNext;
    } else if (delivered && serialNext != serialNextStored) {
        // No number was printed; a number the user set is still stored after the job.
        writeSerialStart(serialNext);
        serialNextStored = serialNext;
    }
    ReleaseProfileLock(lock);
}

int16_t serialStep() { return serialIncrement != 0 ? serialIncrement : storedSerialStep(); }
