/*
 * Reads and writes single settings in the profile's one section, taking names and default
 * fallbacks from the key table.
 */
#include "common/profilekeys.h"

#include "common/int16.h"

#include <cstdlib>
#include <cstring>
#include <string>

void readKeyText(char* into, int capacity, const ProfileKey& key, const char* fallback) {
    // The fallback may be the very text read into.
    std::string in(fallback ? fallback : "");
    std::memset(into, 0, static_cast<size_t>(capacity));
    GetPrivateProfileString(PROFILE_SECTION, key.name, in.c_str(), into, capacity, PROFILE_FILE);
}

int16_t readKeyInt16(const ProfileKey& key) { return readKeyInt16(key, std::atoi(key.fallback)); }

int16_t readKeyInt16(const ProfileKey& key, int fallback) {
    // Larger values wrap to 16 bits: 65537 reads as 1, 40000 as -25536.
    return to16(
        static_cast<long>(GetPrivateProfileInt(PROFILE_SECTION, key.name, fallback, PROFILE_FILE)));
}

bool profileHasKey(const ProfileKey& key) {
    char buf[4];
    // A value in a line-based file cannot hold a newline, so getting it back means the key is
    // missing; longer values are merely cut to fit.
    GetPrivateProfileString(PROFILE_SECTION, key.name, "\n", buf, sizeof buf, PROFILE_FILE);
    return std::strcmp(buf, "\n") != 0;
}

bool writeKey(const ProfileKey& key, const char* value) {
    return WritePrivateProfileString(PROFILE_SECTION, key.name, value, PROFILE_FILE) != 0;
}
