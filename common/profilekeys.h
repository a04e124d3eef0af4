// Every key of the profile in one table: its name, what a run takes when the profile does not
// hold it, and how many bytes its value is read into (the closing zero included). The readers
// and writers of the program name a key by its row here, never by a string of their own.
#pragma once

#include "platform/platform.h"
#include "common/safetext.h"

#include <cstdint>

// The profile file and its one section of settings.
#define PROFILE_FILE "Mardex.ini"
#define PROFILE_SECTION "Mardex"
// The section of the printers' corrections: a key per printer, named as the printer is.
#define CALIBRATION_SECTION "Calibration"

struct ProfileKey {
    const char* name;
    const char* fallback; // the value of a profile without the key, as text
    int capacity;         // bytes a value is read into; 0 for a number read whole
};

namespace keys {
// clang-format off
// The sheet Mardex starts with ("Use as default" in the Label dialog).
inline constexpr ProfileKey initProductCode   {"InitProductCode", "5163", 50};
inline constexpr ProfileKey initBrand         {"InitBrand", "AVERY", 50};
inline constexpr ProfileKey initCols          {"InitCols", "2", 0};
inline constexpr ProfileKey initRows          {"InitRows", "5", 0};
inline constexpr ProfileKey initType          {"InitType", "1", 0};
inline constexpr ProfileKey initWidth         {"InitWidth", "4", 6};
inline constexpr ProfileKey initHeight        {"InitHeight", "2", 6};
// Without the three margins, those of the first stored definition of the sheet (or the
// built-in sheet's) hold.
inline constexpr ProfileKey initTopMargin     {"InitTopMargin", "", 6};
inline constexpr ProfileKey initLeftMargin    {"InitLeftMargin", "", 15};
inline constexpr ProfileKey initColumnGap     {"InitColumnGap", "", 6};
// The row gap of the default sheet; without it, that of the first stored definition of the
// sheet (none for the built-in sheet).
inline constexpr ProfileKey initRowGap        {"InitRowGap", "", 16};
// Required fields of the address editor: 'f' where a field must be filled.
inline constexpr ProfileKey requiredFieldsKey {"FE", "nnnnnnnnnn;", 11};
// The stored label definitions: LabelDef0, LabelDef1, ... (values up to about 141 bytes).
inline constexpr ProfileKey labelDefPrefix    {"LabelDef", "", 1024};
// Serial numbering. SERIALNUMSET reads the five of them again when it opens, and where the
// profile holds none of a key it shows the setting in use instead of these start-up values.
inline constexpr ProfileKey serialNumber      {"SerialNumber", "1", 0};
inline constexpr ProfileKey serialNumberStart {"SerialNumberStart", "12", 32};
inline constexpr ProfileKey serialPrefix      {"SerialNumberPrefix", "QuillSW", 50};
inline constexpr ProfileKey serialFillChar    {"SerialNumberFillChar", "*", 5};
// 1 at start-up; in SERIALNUMSET's reload a missing key keeps the box as it is in use.
inline constexpr ProfileKey saveSerialValue   {"SaveSerialNumberValue", "1", 0};
inline constexpr ProfileKey incrementSerial   {"IncrementSerial", "1", 32};
// Preferences and the printer font.
inline constexpr ProfileKey intelligentFonting{"IntelligentFonting", "1", 0};
inline constexpr ProfileKey fontFace          {"FontFace", "", 33};
inline constexpr ProfileKey fontSize          {"FontSize", "", 32};
inline constexpr ProfileKey fontWeight        {"FontWeight", "400", 0};
inline constexpr ProfileKey fontItalic        {"FontItalic", "0", 0};
// The postal bar code (Settings, Bar Code...); values are read into 64 bytes.
inline constexpr ProfileKey barCode           {"BarCode", "none", 64};
inline constexpr ProfileKey barCodeIdentifier {"BarCodeIdentifier", "00", 64};
inline constexpr ProfileKey barCodeService    {"BarCodeServiceType", "", 64};
inline constexpr ProfileKey barCodeMailerId   {"BarCodeMailerId", "", 64};
inline constexpr ProfileKey barCodeSerial     {"BarCodeSerial", "", 64};
inline constexpr ProfileKey barCodePosition   {"BarCodePosition", "below", 64};
// The folder the PDF save question opened in last.
inline constexpr ProfileKey lastPdfFolder     {"LastPdfFolder", "", 4096};
// clang-format on
} // namespace keys

// The key's text into, or its fallback (or the one given, such as the setting in use) when the
// profile does not hold the key.
void readKeyText(char* into, int capacity, const ProfileKey& key, const char* fallback);
template <size_t N> void readKey(FixedText<N>& into, const ProfileKey& key) {
    char text[N];
    readKeyText(text, static_cast<int>(N), key, key.fallback);
    into.set(text);
}
template <size_t N> void readKey(FixedText<N>& into, const ProfileKey& key, const char* fallback) {
    char text[N];
    readKeyText(text, static_cast<int>(N), key, fallback);
    into.set(text);
}
// The key as a whole number (the 16 bits of what GetPrivateProfileInt gives), its fallback when
// the profile does not hold it.
int16_t readKeyInt16(const ProfileKey& key);
int16_t readKeyInt16(const ProfileKey& key, int fallback);
// True when the profile holds the key, with any value (an empty one included).
bool profileHasKey(const ProfileKey& key);
// Writes value under the key (nullptr removes it); false when the profile write failed.
bool writeKey(const ProfileKey& key, const char* value);
