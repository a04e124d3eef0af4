// Postal bar codes: the settings and their checks, and the symbol laid out at the postal
// service's figures (the routing data comes from postalrouting.cpp).
#include "print/postal.h"

#include "common/state.h"
#include "platform/barcode.h"
#include "print/printjob.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <strings.h>

// Replaced as a whole by loadBarCodeSettings; the job check, the encoding of each label and the
// summary all read it, so it must not change while a job prints.
BarCodeSettings barCodeSettings;

namespace {

// Indexed by the BARCODE_KIND_ values, so both must keep the same order. The profile stores these
// names: a stored name that is not in the list loads as no bar code.
const char* const kindNames[] = {"none", "imb", "rm4scc", "kix", "japanpost"};

std::string readText(const ProfileKey& key) {
    char buf[64];
    GetPrivateProfileString(PROFILE_SECTION, key.name, key.fallback, buf, sizeof buf, PROFILE_FILE);
    return buf;
}

// An empty text does not count as digits. A required field is therefore refused when empty by this
// test alone, while the serial number, which may be empty, is tested for that first.
bool allDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// On a text of blanks alone both searches fail, and the test of a keeps the substring from being
// taken at an impossible place.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

int symbology(int kind) {
    switch (kind) {
    case BARCODE_KIND_IMB: return POSTAL_IMB;
    case BARCODE_KIND_RM4SCC: return POSTAL_RM4SCC;
    case BARCODE_KIND_KIX: return POSTAL_KIX;
    case BARCODE_KIND_JAPANPOST: return POSTAL_JAPANPOST;
    }
    return 0;
}

} // namespace

// An unknown kind name loads as kind 0 and any position but "above" as below. The identifier
// fields are taken unchecked: barCodeJobCheck tests them before a job prints.
void loadBarCodeSettings() {
    BarCodeSettings s;
    int kind = BARCODE_KIND_NONE;
    s.kind = parseBarCodeKind(readText(keys::barCode).c_str(), kind) ? kind : 0;
    s.barcodeId = readText(keys::barCodeIdentifier);
    s.serviceType = readText(keys::barCodeService);
    s.mailerId = readText(keys::barCodeMailerId);
    s.serial = readText(keys::barCodeSerial);
    // The comparison ignores case, as the one for the kind does, so a profile edited by hand may
    // say Above.
    s.above = strcasecmp(readText(keys::barCodePosition).c_str(), "above") == 0;
    barCodeSettings = s;
}

bool saveBarCodeSettings(const BarCodeSettings& s) {
    const char* f = PROFILE_FILE;
    bool ok =
        WritePrivateProfileString(PROFILE_SECTION, keys::barCode.name, barCodeKindName(s.kind), f);
    // The write stands before "&& ok" here and below, so that one failed write does not keep the
    // remaining settings from being saved.
    ok = WritePrivateProfileString(PROFILE_SECTION, keys::barCodeIdentifier.name,
                                   s.barcodeId.c_str(), f) &&
         ok;
    ok = WritePrivateProfileString(PROFILE_SECTION, keys::barCodeService.name,
                                   s.serviceType.c_str(), f) &&
         ok;
    ok = WritePrivateProfileString(PROFILE_SECTION, keys::barCodeMailerId.name, s.mailerId.c_str(),
                                   f) &&
         ok;
    ok =
        WritePrivateProfileString(PROFILE_SECTION, keys::barCodeSerial.name, s.serial.c_str(), f) &&
        ok;
    ok = WritePrivateProfileString(PROFILE_SECTION, keys::barCodePosition.name,
                                   s.above ? "above" : "below", f) &&
         ok;
    return ok;
}

const char* barCodeKindName(int kind) {
    return kind >= 0 && kind <= BARCODE_KIND_JAPANPOST ? kindNames[kind] : "none";
}

// On an unknown or null text kind keeps the value the caller gave it.
bool parseBarCodeKind(const char* text, int& kind) {
    for (int k = 0; k <= BARCODE_KIND_JAPANPOST; ++k)
        if (text && strcasecmp(text, kindNames[k]) == 0) {
            kind = k;
            return true;
        }
    return false;
}

// Returns the message for the first wrong field, or null when all are right. The number put in
// field, when the caller passes one, is 0 for the barcode identifier, 1 for the service type, 2
// for the mailer identifier and 3 for the serial number.
const char* checkImbFields(const BarCodeSettings& s, int* field) {
    auto wrong = [field](int which, const char* text) {
        if (field) *field = which;
        return text;
    };
    // The length is tested first, so that the second digit is there when it is looked at.
    if (s.barcodeId.size() != 2 || !allDigits(s.barcodeId) || s.barcodeId[1] > '4')
        return wrong(0, "The barcode identifier is two digits, the second of them 0 to 4 "
                        "(such as 00).");
    if (s.serviceType.size() != 3 || !allDigits(s.serviceType))
        return wrong(1, "The service type is three digits (such as 040).");
    // The first digit decides the length: 912345 is refused, since a 9 calls for nine digits, and
    // so is 123456789.
    bool six = s.mailerId.size() == 6 && s.mailerId[0] != '9';
    bool nine = s.mailerId.size() == 9 && s.mailerId[0] == '9';
    if (!allDigits(s.mailerId) || !(six || nine))
        return wrong(2, "The mailer identifier is 6 digits, or 9 digits beginning with 9.");
    if (!s.serial.empty() && (!allDigits(s.serial) || s.serial.size() > (six ? 9u : 6u)))
        return wrong(3, "The serial number is up to 9 digits with a 6-digit mailer identifier "
                        "and up to 6 with a 9-digit one; leave it empty for each label's own "
                        "serial number.");
    return nullptr;
}

// Works on a copy, so a text that is refused leaves s untouched. Kind and position are carried
// over from s. Returns null on success, as checkImbFields does.
const char* parseImbOption(const char* text, BarCodeSettings& s) {
    std::string t = text ? text : "";
    std::string parts[4];
    int n = 0;
    size_t start = 0;
    while (n < 4) {
        size_t comma = t.find(',', start);
        parts[n++] = trimmed(t.substr(start, comma == std::string::npos ? comma : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
        // Reached only when a comma follows the fourth part, which means a fifth one.
        if (n == 4) return "--imb takes MAILER,SERVICE,BARCODEID[,SERIAL]";
    }
    if (n < 3) return "--imb takes MAILER,SERVICE,BARCODEID[,SERIAL]";
    BarCodeSettings c = s;
    c.mailerId = parts[0];
    c.serviceType = parts[1];
    c.barcodeId = parts[2];
    c.serial = n == 4 ? parts[3] : "";
    // "123456,040,00" has three parts and leaves the serial number to each label, but
    // "123456,040,00," has an empty fourth part and is refused rather than taken to mean the same.
    if (n == 4 && c.serial.empty()) return "--imb: the serial number is empty";
    if (const char* message = checkImbFields(c)) return message;
    s = c;
    return nullptr;
}

// The largest number that fits the digits imbTrackingCode leaves for the serial number: six after
// a 9-digit mailer identifier, nine otherwise.
long long imbSerialLimit(const BarCodeSettings& s) {
    return s.mailerId.size() == 9 ? 999999LL : 999999999LL;
}

// Pads the serial number so that the code has 20 digits either way: 2 + 3 + 6 + 9 or 2 + 3 + 9 +
// 6. Serial 42 after a 6-digit mailer identifier becomes 000000042. The width is only a minimum,
// so a number above imbSerialLimit would lengthen the code; labelBarCode tests the limit first.
std::string imbTrackingCode(const BarCodeSettings& s, long long serial) {
    int width = s.mailerId.size() == 9 ? 6 : 9;
    char digits[32];
    std::snprintf(digits, sizeof digits, "%0*lld", width, serial < 0 ? 0 : serial);
    return s.barcodeId + s.serviceType + s.mailerId + digits;
}

// Data the encoder refuses gives an empty string; its error text is dropped, and labelBarCode
// merely counts the label.
std::string barCodeBars(int kind, const std::string& data) {
    char bars[256], error[128];
    int n = PostalEncode(symbology(kind), data.c_str(), bars, sizeof bars, error, sizeof error);
    return n > 0 ? std::string(bars, n) : std::string();
}

// All sizes are in inches. The module is the width of a bar and also of the gap after it, so bars
// repeat every two modules: 2/43 in for 21.5 bars per inch. A full bar is two ascenders and the
// tracker, 2 x 0.0485 + 0.048 = 0.145 in.
BarCodeGeometry barCodeGeometry(int kind) {
    const double mm = 1 / 25.4;
    BarCodeGeometry g;
    switch (kind) {
    case BARCODE_KIND_IMB:
        // 21.5 bars per inch, bars 0.023 in wide, a full bar 0.145 in high, tracker 0.048 in;
        // clear 0.125 in left and right, 0.028 in above and below.
        g = {1.0 / 43, 0.0485, 0.048, 0.125, 0.028, 65};
        break;
    case BARCODE_KIND_RM4SCC:
    case BARCODE_KIND_KIX:
        // 21.15 bars per 25.4 mm, full bar 5.1 mm (1.9 mm above and below the 1.3 mm
        // tracker); clear 5 mm left and right, 2 mm above and below. A postcode of 7
        // characters makes 34 bars; the KIX of a postcode and a 4-digit number 40.
        g = {1.0 / 42.3, 1.9 * mm, 1.3 * mm, 5 * mm, 2 * mm, kind == BARCODE_KIND_RM4SCC ? 34 : 40};
        break;
    case BARCODE_KIND_JAPANPOST:
        // Bars 0.6 mm on a 1.2 mm pitch, full bar 3.6 mm, tracker 1.2 mm; clear 2 mm around.
        g = {0.6 * mm, 1.2 * mm, 1.2 * mm, 2 * mm, 2 * mm, 67};
        break;
    }
    return g;
}

double barCodeZoneWidth(int kind) {
    BarCodeGeometry g = barCodeGeometry(kind);
    // The last bar has no gap after it, hence one module less than two per bar. The 65 bars of an
    // IMB take 129/43 = 3 in, and 3.25 in with the clear space at both ends.
    return g.bars ? (2 * g.bars - 1) * g.module + 2 * g.quietX : 0;
}

double barCodeZoneHeight(int kind) {
    BarCodeGeometry g = barCodeGeometry(kind);
    return g.bars ? 2 * g.ascender + g.tracker + 2 * g.quietY : 0;
}

// Rounds each part by itself, as barCodeRects and the drawing of the label do, so the zone is
// exactly as high as what is drawn. At 203 dpi an IMB gives 2 x 10 + 10 + 2 x 6 = 42 units, where
// rounding the whole 0.201 in would give 41.
int barCodeZoneDevice(int kind, int dpi) {
    BarCodeGeometry g = barCodeGeometry(kind);
    if (!g.bars) return 0;
    auto dev = [dpi](double inches) { return static_cast<int>(std::lround(inches * dpi)); };
    return 2 * dev(g.ascender) + dev(g.tracker) + 2 * dev(g.quietY);
}

// The point x, y is the top left of the bars themselves, with the quiet zone already added by the
// caller.
std::vector<RECT> barCodeRects(int kind, const std::string& bars, int x, int y, int dpiX,
                               int dpiY) {
    BarCodeGeometry g = barCodeGeometry(kind);
    auto dev = [](double inches, int dpi) { return static_cast<int>(std::lround(inches * dpi)); };
    int asc = dev(g.ascender, dpiY), trk = dev(g.tracker, dpiY);
    // At a coarse resolution the width could round to zero and the bars would vanish.
    int width = std::max(1, dev(g.module, dpiX));
    std::vector<RECT> rects;
    for (size_t k = 0; k < bars.size(); ++k) {
        // Each place is measured from the start, so rounding does not add up. At 300 dpi the IMB
        // pitch is 13.95 units: bar 64 stands at 893, where steps of a rounded 14 would put it at
        // 896.
        int left = x + dev(2 * g.module * static_cast<double>(k), dpiX);
        char b = bars[k];
        // F is a full bar, A reaches up from the tracker, D reaches down, and other letters draw
        // the tracker alone. With an ascender of 15 and a tracker of 14, A runs from y to y + 29
        // and D from y + 15 to y + 44.
        int top = (b == 'F' || b == 'A') ? y : y + asc;
        int bottom = (b == 'F' || b == 'D') ? y + 2 * asc + trk : y + asc + trk;
        rects.push_back({left, top, left + width, bottom});
    }
    return rects;
}

namespace {

// What the running job could not put a bar code on.
long labelsWithoutData = 0;
long labelsTooNarrow = 0;
// Numbers below zero are counted here as well.
long labelsSerialTooLarge = 0;

const char* missingText(int kind) {
    switch (kind) {
    case BARCODE_KIND_IMB: return "ZIP code";
    case BARCODE_KIND_RM4SCC: return "UK postcode";
    case BARCODE_KIND_KIX: return "Dutch postcode and house number";
    case BARCODE_KIND_JAPANPOST: return "Japanese postcode";
    }
    return "";
}

std::string counted(long n, const char* what) {
    char line[200];
    std::snprintf(line, sizeof line, "%ld %s %s", n, n == 1 ? "label" : "labels", what);
    return line;
}

} // namespace

// Called before the first label is drawn, since it sets the tallies back to zero, even when no bar
// code is chosen. On false, message says why and nothing should be printed.
bool barCodeJobCheck(long labels, bool serialNumbersOn, long long firstSerial, int step,
                     std::string& message) {
    labelsWithoutData = labelsTooNarrow = labelsSerialTooLarge = 0;
    const BarCodeSettings& s = barCodeSettings;
    if (s.kind == BARCODE_KIND_NONE) return true;
    char text[400];
    if (s.kind == BARCODE_KIND_IMB) {
        if (const char* wrong = checkImbFields(s)) {
            message = std::string(wrong) + " (Settings, Bar Code...)";
            return false;
        }
        if (s.serial.empty() && !serialNumbersOn) {
            message = "The bar code takes each label's serial number, and serial numbers are "
                      "off: switch them on, or type a serial number for the bar code.";
            return false;
        }
        // The step is widened before it is multiplied, and a job of no labels counts as one. From
        // 999990 by 1, 20 labels end at 1000009, too large after a 9-digit mailer identifier; from
        // 5 by -1, 10 labels end at -4.
        long long last = firstSerial + static_cast<long long>(step) * std::max(labels - 1, 0L);
        // A step below zero counts down: the range is checked at both ends.
        if (s.serial.empty() &&
            (std::min(firstSerial, last) < 0 || std::max(firstSerial, last) > imbSerialLimit(s))) {
            std::snprintf(text, sizeof text,
                          "The serial numbers of this job (%lld to %lld) do not fit the bar "
                          "code's %d digits: nothing was printed.",
                          firstSerial, last, s.mailerId.size() == 9 ? 6 : 9);
            message = text;
            return false;
        }
    }
    // The label's size in inches, by way of thousandths. The drawing works out the width it gives
    // labelBarCode the same way, so both tests judge a label alike.
    double w = inchesToDevice(currentLayout.width, 1000) / 1000.0;
    double h = inchesToDevice(currentLayout.height, 1000) / 1000.0;
    if (w < barCodeZoneWidth(s.kind) || h < barCodeZoneHeight(s.kind)) {
        std::snprintf(text, sizeof text,
                      "The labels (%s x %s in) are too small for the bar code: it needs %.2f x "
                      "%.2f in with its quiet zones. Nothing was printed.",
                      currentLayout.width.c_str(), currentLayout.height.c_str(),
                      barCodeZoneWidth(s.kind), barCodeZoneHeight(s.kind));
        message = text;
        return false;
    }
    return true;
}

// An empty result means the label prints without a bar code, and one of the three tallies has gone
// up to say why; with bar codes off nothing is counted.
std::string labelBarCode(const char* const* lines, int count, long long serial, double labelWidth) {
    const BarCodeSettings& s = barCodeSettings;
    if (s.kind == BARCODE_KIND_NONE) return std::string();
    std::string data;
    if (!findRoutingData(s.kind, lines, count, data)) {
        ++labelsWithoutData;
        return std::string();
    }
    if (s.kind == BARCODE_KIND_IMB) {
        // A serial number typed in the settings goes on every label; only when there is none does
        // the label's own number count.
        long long number = s.serial.empty() ? serial : std::atoll(s.serial.c_str());
        if (number < 0 || number > imbSerialLimit(s)) {
            ++labelsSerialTooLarge;
            return std::string();
        }
        data = imbTrackingCode(s, number) + "-" + data;
    }
    std::string bars = barCodeBars(s.kind, data);
    BarCodeGeometry g = barCodeGeometry(s.kind);
    if (bars.empty()) {
        // Data was found but the encoder refused it; the summary reports this like a label without
        // data.
        ++labelsWithoutData;
    } else if ((2.0 * bars.size() - 1) * g.module + 2 * g.quietX > labelWidth) {
        // Measured with the bars this label really has, since barCodeJobCheck could only go by the
        // kind's usual number of bars.
        ++labelsTooNarrow;
        bars.clear();
    }
    return bars;
}

// The three counts in the order addBarCodeTally reads them; the two must change together.
std::string barCodeTallyText() {
    return std::to_string(labelsWithoutData) + " " + std::to_string(labelsTooNarrow) + " " +
           std::to_string(labelsSerialTooLarge);
}

// Adds to the running counts, so the tallies of several parts of a job can be summed. A text
// without three numbers changes nothing.
void addBarCodeTally(const std::string& text) {
    long a = 0, b = 0, c = 0;
    if (std::sscanf(text.c_str(), "%ld %ld %ld", &a, &b, &c) != 3) return;
    labelsWithoutData += a;
    labelsTooNarrow += b;
    labelsSerialTooLarge += c;
}

// One line for each reason that occurred, without a line break at the end; empty when every count
// is zero.
std::string barCodeJobSummary() {
    std::string text;
    auto add = [&text](const std::string& line) { text += (text.empty() ? "" : "\n") + line; };
    if (labelsWithoutData) {
        std::string what =
            std::string("had no ") + missingText(barCodeSettings.kind) + ": no bar code printed";
        add(counted(labelsWithoutData, what.c_str()));
    }
    if (labelsTooNarrow)
        add(counted(labelsTooNarrow, "had a bar code too long for the label: no bar code printed"));
    if (labelsSerialTooLarge)
        add(counted(labelsSerialTooLarge,
                    "had a serial number too large for the bar code: no bar code printed"));
    return text;
}
