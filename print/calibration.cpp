// Printer calibration: the stored offsets and scales, the correction from two measured
// crosses, and the calibration page those crosses are printed on.
#include "print/calibration.h"

#include "platform/print.h"
#include "print/printer.h"
#include "print/printjob.h"
#include "common/dialogs.h"
#include "resources/resource_ids.h"
#include "common/state.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

// Turns a printer's placement error into two offsets in inches and two scales, keeps them as text
// in the profile under the printer's name, and applies them to device positions. crossPlaces
// chooses where the two test crosses go; both the printed page and calibrationFromCrosses work
// from those places, so measured distances are compared with the positions really asked for. The
// result passes through the same limits when it is computed, parsed and written. calibratedX and
// calibratedY read jobCalibration, which therefore has to hold the printer's correction before
// positions are mapped.
Calibration jobCalibration;

namespace {

// Reads one number with the blanks around it and leaves p on whatever follows, which the caller
// checks to be a comma or the end. On failure p may already have moved.
bool parseNumber(const char*& p, const char* end, double& v) {
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    bool negative = false;
    // The sign is taken here because from_chars accepts no leading plus.
    if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
    // One sign only: "+-1" and "--1" are no numbers.
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return false;
    auto r = std::from_chars(p, end, v, std::chars_format::fixed);
    if (r.ec != std::errc() || !std::isfinite(v)) return false;
    p = r.ptr;
    while (p < end && (*p == ' ' || *p == '\t'))
        ++p;
    if (negative) v = -v;
    return true;
}

bool plausible(const Calibration& c) {
    // Offsets may reach 2 inches either way and scales run from half to double, limits included. A
    // value that is not a number fails these comparisons too.
    return std::fabs(c.dx) <= 2 && std::fabs(c.dy) <= 2 && c.sx >= 0.5 && c.sx <= 2 &&
           c.sy >= 0.5 && c.sy <= 2;
}

// The shortest decimal that reads back as v to six places, without a leading zero: ".03".
std::string shortDecimal(double v) {
    char t[32];
    std::snprintf(t, sizeof t, "%.6f", v);
    std::string s = t;
    // The six printed decimals guarantee a point, which stops this loop before the whole part:
    // "10.000000" becomes "10." and then "10", not "1".
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    // A tiny negative value prints as "-0.000000" and is cut down to "-0" by the steps above.
    if (s == "-0") s = "0";
    if (s.rfind("0.", 0) == 0)
        s.erase(0, 1);
    else if (s.rfind("-0.", 0) == 0)
        s.erase(1, 1);
    return s;
}

int device(double inches, int dpi) { return static_cast<int>(std::lround(inches * dpi)); }

void line(HDC dc, int x1, int y1, int x2, int y2) {
    MoveTo(dc, x1, y1);
    LineTo(dc, x2, y2);
}

void text(HDC dc, int x, int y, const std::string& s) {
    TextOut(dc, x, y, s.c_str(), static_cast<int>(s.size()));
}

void cross(HDC dc, int x, int y, int dpi, const char* name) {
    int arm = dpi / 4;
    // LineTo leaves out the end point, so the extra dot makes both arms equally long about the
    // centre that gets measured.
    line(dc, x - arm, y, x + arm + 1, y);
    line(dc, x, y - arm, x, y + arm + 1);
    Ellipse(dc, x - dpi / 16, y - dpi / 16, x + dpi / 16 + 1, y + dpi / 16 + 1);
    text(dc, x + dpi / 12, y - dpi / 4, name);
}

// A ruler along x from x0 with ticks every 1/32 inch, numbered every inch.
void inchRuler(HDC dc, int x0, int y, int inches, int dpiX, int dpiY) {
    line(dc, x0, y, x0 + inches * dpiX + 1, y);
    for (int k = 0; k <= inches * 32; ++k) {
        // The tests go from the coarsest division to the finest, because a multiple of 32 is also
        // one of 16, 8, 4 and 2. Tick 48 fails the first and passes the second, so the mark at 1
        // 1/2 inches is 0.18 long.
        double len = k % 32 == 0   ? 0.25
                     : k % 16 == 0 ? 0.18
                     : k % 8 == 0  ? 0.13
                     : k % 4 == 0  ? 0.09
                     : k % 2 == 0  ? 0.06
                                   : 0.04;
        // Each tick is computed from the start instead of from the tick before, so rounding does
        // not add up. At 300 dpi the step is 9.375 dots: tick 3 falls at 28 and tick 32 at exactly
        // 300.
        int x = x0 + static_cast<int>(std::lround(k * dpiX / 32.0));
        line(dc, x, y, x, y - device(len, dpiY));
        if (k % 32 == 0) text(dc, x + dpiX / 50, y - device(0.25, dpiY), std::to_string(k / 32));
    }
    text(dc, x0 + inches * dpiX + dpiX / 10, y - device(0.15, dpiY), "in (1/32)");
}

// A ruler along x from x0 with ticks every millimetre, numbered every centimetre.
void mmRuler(HDC dc, int x0, int y, int mm, int dpiX, int dpiY) {
    line(dc, x0, y, x0 + static_cast<int>(std::lround(mm * dpiX / 25.4)) + 1, y);
    for (int k = 0; k <= mm; ++k) {
        double len = k % 10 == 0 ? 0.25 : k % 5 == 0 ? 0.15 : 0.08;
        // The same rounding as for the line's length puts the last tick at its end: 150 mm at 300
        // dpi is 1772 dots in both.
        int x = x0 + static_cast<int>(std::lround(k * dpiX / 25.4));
        line(dc, x, y, x, y - device(len, dpiY));
        if (k % 10 == 0) text(dc, x + dpiX / 50, y - device(0.25, dpiY), std::to_string(k / 10));
    }
    text(dc, x0 + static_cast<int>(std::lround(mm * dpiX / 25.4)) + dpiX / 10,
         y - device(0.15, dpiY), "cm (mm)");
}

} // namespace

bool parseCalibration(const char* textIn, Calibration& c) {
    if (!textIn) return false;
    const char* p = textIn;
    const char* end = textIn + std::strlen(textIn);
    // The scales start at 1, so a text with just the two offsets means no scaling.
    double v[4] = {0, 0, 1, 1};
    int n = 0;
    // n ends as the index of the last number read: 1 for ".03,-.05" and 3 for four numbers. A
    // comma after the fourth number takes it to 4.
    for (; n < 4; ++n) {
        if (!parseNumber(p, end, v[n])) return false;
        if (p == end) break;
        if (*p != ',') return false;
        ++p;
    }
    // Two or four numbers are accepted. One or three are refused, and so is anything after the
    // fourth.
    if (p != end || (n != 1 && n != 3)) return false;
    Calibration r{v[0], v[1], v[2], v[3]};
    if (!plausible(r)) return false;
    c = r;
    return true;
}

std::string formatCalibration(const Calibration& c) {
    return shortDecimal(c.dx) + "," + shortDecimal(c.dy) + "," + shortDecimal(c.sx) + "," +
           shortDecimal(c.sy);
}

Calibration readCalibration(const char* deviceName) {
    Calibration c;
    if (!deviceName || !*deviceName) return c;
    char value[128];
    GetPrivateProfileString(CALIBRATION_SECTION, deviceName, "", value, sizeof value, PROFILE_FILE);
    Calibration read;
    // A missing or unreadable entry gives the default Calibration, so callers get no sign that a
    // stored text was refused.
    if (value[0] && parseCalibration(value, read)) c = read;
    return c;
}

bool calibrationKeyName(const char* name) {
    if (!name || !*name) return false;
    size_t n = std::strlen(name);
    // In a profile a leading bracket opens a section, a semicolon starts a comment and blanks at
    // the ends of a key are trimmed, so such a name could not be found again.
    if (name[0] == '[' || name[0] == ';' || name[0] == ' ' || name[0] == '\t' ||
        name[n - 1] == ' ' || name[n - 1] == '\t')
        return false;
    for (size_t i = 0; i < n; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; the cast lets UTF-8 printer names through.
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7F || c == '=') return false;
    }
    return true;
}

BOOL writeCalibration(const char* deviceName, const Calibration& c) {
    if (!calibrationKeyName(deviceName) || !plausible(c)) return FALSE;
    bool identity = c.dx == 0 && c.dy == 0 && c.sx == 1 && c.sy == 1;
    // A null value removes the key, so a printer without correction has no entry and
    // readCalibration falls back to the default.
    if (identity)
        return WritePrivateProfileString(CALIBRATION_SECTION, deviceName, nullptr, PROFILE_FILE);
    return WritePrivateProfileString(CALIBRATION_SECTION, deviceName, formatCalibration(c).c_str(),
                                     PROFILE_FILE);
}

std::vector<std::pair<std::string, std::string>> storedCalibrations() {
    std::vector<std::pair<std::string, std::string>> list;
    std::vector<char> keys(65536);
    // A null key name asks for the names of all keys in the section, each ended by a zero byte;
    // the loop below steps from one to the next.
    int len = GetPrivateProfileString(CALIBRATION_SECTION, nullptr, "", keys.data(),
                                      static_cast<int>(keys.size()), PROFILE_FILE);
    for (int i = 0; i < len;) {
        std::string key = keys.data() + i;
        i += static_cast<int>(key.size()) + 1;
        if (key.empty()) break;
        char value[128];
        GetPrivateProfileString(CALIBRATION_SECTION, key.c_str(), "", value, sizeof value,
                                PROFILE_FILE);
        // The text is listed as stored, without parsing, so entries that readCalibration would
        // refuse appear as well.
        list.emplace_back(key, value);
    }
    return list;
}

int calibratedX(int x, int dpiX) {
    // Offset and scaled position are added before the single rounding. With dx .03, sx 1.002 and
    // 300 dpi, x 600 gives 9 + 601.2, so 610.
    return static_cast<int>(std::lround(jobCalibration.dx * dpiX + jobCalibration.sx * x));
}

int calibratedY(int y, int dpiY) {
    return static_cast<int>(std::lround(jobCalibration.dy * dpiY + jobCalibration.sy * y));
}

CrossPlaces crossPlaces(double paperW, double paperH, double offsetX, double offsetY,
                        double printableW, double printableH) {
    // A cross reaches a quarter inch each way from its centre.
    const double arm = 0.25;
    auto first = [&](double offset) {
        double at = 1;
        // Moves the cross inward by half inches until its outer arm clears the unprintable margin,
        // or until it reaches 3 inches. A margin of 0.9 moves it from 1 to 1.5, where the arm
        // starts at 1.25.
        while (at - arm < offset - 1e-9 && at < 3)
            at += 0.5;
        return at;
    };
    auto second = [&](double paper, double offset, double printable, double from) {
        // Starts at the last half inch that is at least one inch from the far edge: 7.5 on paper
        // 8.5 inches wide, 7 on 8.27. The small added term keeps an exact half from being floored
        // to the one below.
        double at = std::floor((paper - 1) * 2 + 1e-9) / 2;
        // Stepping back stops one inch from the first cross. Small paper can start closer: 2.5
        // inches gives 1.5 against 1, a span calibrationFromCrosses refuses.
        while (at + arm > offset + printable + 1e-9 && at > from + 1)
            at -= 0.5;
        return at;
    };
    CrossPlaces p;
    p.ax = first(offsetX);
    p.ay = first(offsetY);
    p.bx = second(paperW, offsetX, printableW, p.ax);
    p.by = second(paperH, offsetY, printableH, p.ay);
    return p;
}

CrossPlaces calibrationCrosses(HDC dc) {
    // A device that reports a resolution of 0 would otherwise cause a division by zero.
    const double dpiX = std::max(1, GetDeviceCaps(dc, LOGPIXELSX)),
                 dpiY = std::max(1, GetDeviceCaps(dc, LOGPIXELSY));
    return crossPlaces(
        GetDeviceCaps(dc, PHYSICALWIDTH) / dpiX, GetDeviceCaps(dc, PHYSICALHEIGHT) / dpiY,
        GetDeviceCaps(dc, PHYSICALOFFSETX) / dpiX, GetDeviceCaps(dc, PHYSICALOFFSETY) / dpiY,
        GetDeviceCaps(dc, HORZRES) / dpiX, GetDeviceCaps(dc, VERTRES) / dpiY);
}

bool calibrationFromCrosses(double firstX, double firstY, double secondX, double secondY,
                            const CrossPlaces& at, Calibration& c) {
    // The printer puts a position q (from the paper's corner) at e + k q on the paper; the
    // crosses give e and k on each axis, and the correction asks for (p - e) / k to land at p.
    double spanX = at.bx - at.ax, spanY = at.by - at.ay;
    // Crosses this close would magnify a small measuring error into a large scale error; the test
    // also keeps a zero span out of the divisions.
    if (spanX <= 0.5 || spanY <= 0.5) return false;
    double kx = (secondX - firstX) / spanX, ky = (secondY - firstY) / spanY;
    // Written as a negated test so that a value that is not a number is refused too. Measurements
    // of A and B typed the wrong way round give a negative k and fail here.
    if (!(kx > 0.5 && kx < 2 && ky > 0.5 && ky < 2)) return false;
    double ex = firstX - kx * at.ax, ey = firstY - ky * at.ay;
    // With crosses due at 1 and 7.5 and measured at 1.05 and 7.58, k is about 1.004615 and e about
    // 0.045385, so the offset is -0.045176 and the scale 0.995406. Position 1 is then sent as
    // 0.95023 and lands at 1.
    Calibration r{-ex / kx, -ey / ky, 1 / kx, 1 / ky};
    // Six places are what is stored; round here so what is shown is what is kept.
    r.dx = std::round(r.dx * 1e6) / 1e6;
    r.dy = std::round(r.dy * 1e6) / 1e6;
    r.sx = std::round(r.sx * 1e6) / 1e6;
    r.sy = std::round(r.sy * 1e6) / 1e6;
    if (!plausible(r)) return false;
    c = r;
    return true;
}

// Draws without calibratedX and calibratedY, so the measurements show the printer's whole error
// even when a correction is stored. A newly computed correction therefore replaces the old one and
// is not added to it.
void drawCalibrationPage(HDC dc, const char* deviceName) {
    const int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    const CrossPlaces at = calibrationCrosses(dc);

    LOGFONT lf{};
    // A negative height asks for the character height without internal leading: 10 points at 300
    // dpi gives -41.
    lf.lfHeight = -(10 * dpiY / 72);
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    HFONT font = CreateFontIndirect(&lf);
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    HPEN pen = CreatePen(PS_SOLID, std::max(1, dpiX / 150), RGB(0, 0, 0));
    HGDIOBJ oldPen = pen ? SelectObject(dc, pen) : nullptr;
    // The empty brush keeps the ellipse from painting over the cross lines, which are drawn before
    // it.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    SetBkMode(dc, TRANSPARENT);

    // Every place on the page is measured from the paper's corner, as the crosses are.
    const int ax = device(at.ax, dpiX), ay = device(at.ay, dpiY), bx = device(at.bx, dpiX),
              by = device(at.by, dpiY);
    cross(dc, ax, ay, dpiX, "A");
    cross(dc, bx, by, dpiX, "B");
    inchRuler(dc, dpiX, device(2.0, dpiY), 6, dpiX, dpiY);
    mmRuler(dc, dpiX, device(2.6, dpiY), 150, dpiX, dpiY);

    char l[256];
    std::vector<std::string> lines;
    std::snprintf(l, sizeof l, "Mardex calibration page for the printer \"%s\"",
                  deviceName ? deviceName : "");
    lines.push_back(l);
    lines.push_back("");
    lines.push_back(
        "1. Print this page on plain paper (not on labels), as the labels will be fed.");
    lines.push_back(
        "2. Measure from the LEFT edge of the paper to the centre of cross A and of cross B,");
    lines.push_back(
        "   and from the TOP edge of the paper to the centre of cross A and of cross B.");
    lines.push_back("   Inches (such as 1.22) or millimetres (such as 31 mm).");
    std::snprintf(l, sizeof l,
                  "   On a printer that feeds exactly: A at %.3f in across, %.3f in down;", at.ax,
                  at.ay);
    lines.push_back(l);
    std::snprintf(l, sizeof l, "   B at %.3f in across, %.3f in down.", at.bx, at.by);
    lines.push_back(l);
    lines.push_back(
        "3. Type the four distances in Settings, Preferences..., Calibrate..., then OK.");
    lines.push_back(
        "   Mardex then moves and scales every label position on this printer to match.");
    lines.push_back(
        "4. Check the scale: the rulers above are 6 inches and 150 mm long on exact paper.");
    int y = device(3.2, dpiY);
    TEXTMETRIC tm{};
    GetTextMetrics(dc, &tm);
    int pitch = tm.tmHeight + tm.tmExternalLeading;
    // If the metrics call fails, the zeroed structure gives a pitch of 0 and the lines would print
    // on top of each other; a sixth of an inch is used instead.
    if (pitch < 1) pitch = dpiY / 6;
    for (const std::string& s : lines) {
        text(dc, device(1.3, dpiX), y, s);
        y += pitch;
    }

    // The earlier objects go back before the pen and font are deleted, since a GDI object must not
    // be deleted while it is selected. The brush is a stock object and needs no deletion.
    SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    if (pen) DeleteObject(pen);
    if (oldFont) SelectObject(dc, oldFont);
    if (font) DeleteObject(font);
}

int printCalibrationPage(HWND owner, bool askFile) {
    HDC dc = createPrinterDC();
    if (!dc) {
        showMessage(owner, IDS_NO_PRINTER_DC, "ERROR", MB_OK | MB_ICONSTOP);
        return 0;
    }
    // On the PDF printer the window program asks where the page goes, as it does for labels.
    std::string output;
    // The driver name is compared first, so other printers bring up no file question. Declining it
    // ends the call with 0 before a document is started.
    if (askFile && strcasecmp(printerNames.driver.c_str(), PDF_PRINTER_DRIVER) == 0 &&
        !askPdfFile(owner, "calibration", "Save the Calibration Page As", output)) {
        DeleteDC(dc);
        return 0;
    }
    // An empty output passes null, which leaves the destination to the printer.
    DOCINFO info{10, "Mardex calibration page", output.empty() ? nullptr : output.c_str()};
    int result = 0;
    if (StartDoc(dc, &info) < 0) {
        showMessage(owner, IDS_STARTDOC_FAILED, "ERROR", MB_OK | MB_ICONSTOP);
    } else {
        StartPage(dc);
        drawCalibrationPage(dc, printerNames.device.c_str());
        EndPage(dc);
        // Success is reported only once EndDoc has accepted the document. The device context is
        // released below on this path and on a failed StartDoc alike.
        if (EndDoc(dc) < 0)
            showMessage(owner, IDS_ENDDOC_FAILED, "ERROR", MB_OK | MB_ICONSTOP);
        else
            result = 1;
    }
    DeleteDC(dc);
    return result;
}
