// The printer font chosen in the Font dialog, kept in the profile from one run to the next:
// its face, size in points, weight and italic under keys of their own. The size is kept in
// points, not in device units, so the font comes back right on a printer of another resolution.
#include "print/printer.h"

#include "common/state.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int chosenFontTenths = 0;

namespace {

const char* const keyFace = keys::fontFace.name;
const char* const keySize = keys::fontSize.name;
const char* const keyWeight = keys::fontWeight.name;
const char* const keyItalic = keys::fontItalic.name;

// "12", "10.5": tenths of a point, or 0 for anything else (and sizes past 1,600 points).
int parseTenths(const char* text) {
    char* end = nullptr;
    double points = std::strtod(text, &end);
    if (end == text || *end != 0 || !(points >= 1.0 && points <= 1600.0)) return 0;
    return static_cast<int>(std::lround(points * 10));
}

} // namespace

void loadChosenFont() {
    char face[LF_FACESIZE + 1] = {};
    char size[32] = {};
    GetPrivateProfileString(PROFILE_SECTION, keyFace, "", face, sizeof face, PROFILE_FILE);
    GetPrivateProfileString(PROFILE_SECTION, keySize, "", size, sizeof size, PROFILE_FILE);
    int tenths = parseTenths(size);
    chosenFontTenths = 0;
    // Without a face and a size nothing was chosen (or the keys were spoiled by hand): the
    // printer's own font stays in use.
    if (!face[0] || std::strlen(face) >= LF_FACESIZE || tenths == 0) return;
    LOGFONT lf{};
    std::memcpy(lf.lfFaceName, face, std::strlen(face));
    int weight =
        static_cast<int>(GetPrivateProfileInt(PROFILE_SECTION, keyWeight, FW_NORMAL, PROFILE_FILE));
    lf.lfWeight = weight >= 1 && weight <= 1000 ? weight : FW_NORMAL;
    lf.lfItalic = GetPrivateProfileInt(PROFILE_SECTION, keyItalic, 0, PROFILE_FILE) ? 1 : 0;
    chosenFont = lf;
    chosenFontTenths = tenths;
}

bool saveChosenFont() {
    char size[32], weight[16];
    std::snprintf(size, sizeof size, chosenFontTenths % 10 ? "%d.%d" : "%d", chosenFontTenths / 10,
                  chosenFontTenths % 10);
    std::snprintf(weight, sizeof weight, "%d",
                  chosenFont.lfWeight > 0 ? chosenFont.lfWeight : FW_NORMAL);
    bool ok = WritePrivateProfileString(PROFILE_SECTION, keyFace, chosenFont.lfFaceName,
                                        PROFILE_FILE) != 0;
    ok = WritePrivateProfileString(PROFILE_SECTION, keySize, size, PROFILE_FILE) != 0 && ok;
    ok = WritePrivateProfileString(PROFILE_SECTION, keyWeight, weight, PROFILE_FILE) != 0 && ok;
    ok = WritePrivateProfileString(PROFILE_SECTION, keyItalic, chosenFont.lfItalic ? "1" : "0",
                                   PROFILE_FILE) != 0 &&
         ok;
    return ok;
}

void presetChosenFont(HDC dc) {
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    if (chosenFontTenths > 0) {
        chosenFont.lfHeight = -static_cast<int>(std::lround(chosenFontTenths * dpi / 720.0));
        chosenFont.lfPointTenths = chosenFontTenths;
        return;
    }
    if (chosenFont.lfFaceName[0]) return;
    // Nothing chosen yet: the font labels print in is the printer's own font, the one a new
    // device context holds.
    TEXTMETRIC tm{};
    char face[LF_FACESIZE] = {};
    if (!GetTextMetrics(dc, &tm) || GetTextFace(dc, sizeof face, face) <= 0) return;
    std::memcpy(chosenFont.lfFaceName, face, sizeof face);
    chosenFont.lfFaceName[LF_FACESIZE - 1] = 0;
    chosenFont.lfHeight = -(tm.tmHeight - tm.tmInternalLeading);
    chosenFont.lfWeight = tm.tmWeight;
    chosenFont.lfItalic = tm.tmItalic;
}

void realizeChosenFont(HDC dc) {
    if (printerFont || chosenFontTenths <= 0) return;
    LOGFONT lf = chosenFont;
    int dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    lf.lfHeight = printerFontHeight(chosenFontTenths, dpiY);
    lf.lfPointTenths = chosenFontTenths;
    printerFont = CreateFontIndirect(&lf);
    // Made from the size in points: another printer makes it again from that size.
    printerFontDpi = printerFont ? dpiY : 0;
    printerFontTenths = printerFont ? chosenFontTenths : 0;
}
