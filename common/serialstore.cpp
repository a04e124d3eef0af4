#include "common/serialstore.h"

#include "common/profilekeys.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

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
