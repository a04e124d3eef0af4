// Serial numbering: ON_SERIAL switches it on and off, SERIALNUMSET sets prefix, filler, next
// number and step, and writeSerialDefaults stores them for later runs.
#include "prefs/prefs.h"

#include "resources/resource_ids.h"
#include "common/dialogs.h"
#include "common/state.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// The type of the serial numbers; every number of this file follows it.
using SerialValue = decltype(serialNext);

// The serial settings as SERIALNUMSET found them, brought back by its Cancel.
struct SerialSettings {
    int16_t numbering;
    SerialValue next;
    decltype(serialIncrement) increment;
    FixedText<50> prefix;
    FixedText<5> fillChar;
    int16_t save;
};
SerialSettings beforeDialog;

// The step field: true with the step when it is empty (step 1) or holds a whole number from
// -32768 to 32767 other than 0, the steps that are kept and printed as shown.
bool readStep(HWND dialog, int16_t& step) {
    char text[32];
    std::memset(text, 0, sizeof text);
    GetDlgItemText(dialog, IDC_SERIAL_STEP, text, sizeof text);
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p) {
        step = 1;
        return true;
    }
    const char* digits = *p == '-' || *p == '+' ? p + 1 : p;
    if (!*digits || std::strlen(digits) > 6) return false;
    for (const char* d = digits; *d; ++d)
        if (*d < '0' || *d > '9') return false;
    long v = std::strtol(p, nullptr, 10);
    if (v == 0 || v < INT16_MIN || v > INT16_MAX) return false;
    step = static_cast<int16_t>(v);
    return true;
}

// A decimal field as a serial value: 0 when it holds no number or one the type cannot hold.
SerialValue readNumber(HWND dialog, int id) {
    char text[32];
    std::memset(text, 0, sizeof text);
    GetDlgItemText(dialog, id, text, sizeof text);
    const char* p = text;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!(*p >= '0' && *p <= '9') && !((*p == '-' || *p == '+') && p[1] >= '0' && p[1] <= '9'))
        return 0;
    errno = 0;
    long long v = std::strtoll(p, nullptr, 10);
    if (errno || v < std::numeric_limits<SerialValue>::min() ||
        v > std::numeric_limits<SerialValue>::max())
        return 0;
    return static_cast<SerialValue>(v);
}

void showNumber(HWND dialog, int id, long long value) {
    SetDlgItemText(dialog, id, std::to_string(value).c_str());
}

void serialSetInit(HWND dialog) {
    beforeDialog = {serialNumbering, serialNext,     serialIncrement,
                    serialPrefix,    serialFillChar, saveSerial};
    // What the profile stores comes back; where it stores nothing, the settings in use show.
    saveSerial = readKeyInt16(keys::saveSerialValue, saveSerial);
    if (saveSerial) CheckDlgButton(dialog, IDC_SERIAL_SAVE_LAST, 1);
    SendDlgItemMessage(dialog, IDC_SERIAL_PREFIX, EM_LIMITTEXT, serialPrefix.capacity - 1, 0);
    readKey(serialPrefix, keys::serialPrefix, serialPrefix);
    if (!serialPrefix.empty()) SetDlgItemText(dialog, IDC_SERIAL_PREFIX, serialPrefix);
    SendDlgItemMessage(dialog, IDC_SERIAL_FILLER, EM_LIMITTEXT, serialFillChar.capacity - 1, 0);
    readKey(serialFillChar, keys::serialFillChar, serialFillChar);
    keepFirstCharacter(serialFillChar);
    if (!serialFillChar.empty()) SetDlgItemText(dialog, IDC_SERIAL_FILLER, serialFillChar);
    if (profileHasKey(keys::incrementSerial))
        serialIncrement = storedSerialStep();
    else if (serialIncrement == 0)
        serialIncrement = 1;
    showNumber(dialog, IDC_SERIAL_STEP, serialIncrement);
    serialNext = static_cast<SerialValue>(readSerialStart(serialNext));
    // Shown as the number that will be printed, a negative one included.
    showNumber(dialog, IDC_SERIAL_NEXT, serialNext);
}

void serialSetOk(HWND dialog) {
    int16_t step = 1;
    if (!readStep(dialog, step)) {
        showMessage(dialog, IDS_SERIAL_STEP, "Serial Number Preferences", MB_OK);
        SetFocus(GetDlgItem(dialog, IDC_SERIAL_STEP));
        return;
    }
    char text[64];
    std::memset(text, 0, sizeof text);
    GetDlgItemText(dialog, IDC_SERIAL_PREFIX, text, 50);
    serialPrefix = text;
    SerialValue next = readNumber(dialog, IDC_SERIAL_NEXT);
    if (next != 0) serialNext = next;
    serialIncrement = step;
    std::memset(text, 0, sizeof text);
    GetDlgItemText(dialog, IDC_SERIAL_FILLER, text, sizeof text);
    // The filler is one character of any kind, its whole UTF-8 sequence.
    serialFillChar = text;
    keepFirstCharacter(serialFillChar);
    serialNumbering = 1;
    if (IsDlgButtonChecked(dialog, IDC_SERIAL_SAVE_LAST)) saveSerial = 1;
    if (IsDlgButtonChecked(dialog, IDC_SERIAL_AS_DEFAULT)) writeSerialDefaults();
    EndDialog(dialog, 1);
}

// Cancel leaves the settings in use as they were before the dialog opened, so a print that
// follows goes on from the number it had reached.
void serialSetCancel(HWND dialog) {
    serialNumbering = beforeDialog.numbering;
    serialNext = beforeDialog.next;
    serialIncrement = beforeDialog.increment;
    serialPrefix = beforeDialog.prefix;
    serialFillChar = beforeDialog.fillChar;
    saveSerial = beforeDialog.save;
    EndDialog(dialog, 0);
}

void runSerialSettings(HWND owner) { runDialog(owner, DLG_SERIALNUMSET, SERIALNUMSETMSGPROC); }

void onSerialOk(HWND dialog) {
    serialNumbering = IsDlgButtonChecked(dialog, IDC_SERIAL_ON) ? 1 : 0;
    writeKey(keys::serialNumber, serialNumbering ? "1" : "0");
    EndDialog(dialog, 1);
}

void onSerialCommand(HWND dialog, WPARAM wParam) {
    switch (wParam) {
    case IDC_SERIAL_ON:
        serialNumbering = 1;
        CheckRadioButton(dialog, IDC_SERIAL_ON, IDC_SERIAL_OFF, IDC_SERIAL_ON);
        break;
    case IDC_SERIAL_OFF:
        serialNumbering = 0;
        CheckRadioButton(dialog, IDC_SERIAL_ON, IDC_SERIAL_OFF, IDC_SERIAL_OFF);
        break;
    case IDC_SERIAL_SETTINGS:
        runSerialSettings(dialog);
        // Settings... switches numbering on with its OK, and Cancel brings back what was: the
        // pair shows what is in use, so OK here keeps it.
        CheckRadioButton(dialog, IDC_SERIAL_ON, IDC_SERIAL_OFF,
                         serialNumbering ? IDC_SERIAL_ON : IDC_SERIAL_OFF);
        break;
    case IDOK: onSerialOk(dialog); break;
    case IDCANCEL: EndDialog(dialog, 0); break;
    default: break;
    }
}

} // namespace

void runSerialDialog(HWND owner) { runDialog(owner, DLG_ON_SERIAL, ONSERIALMSGPROC); }

// The five keys in one replacement of the profile, under the profile folder's lock, so that a
// run killed half-way or a second run at the same time never mixes two sets of them.
int writeSerialDefaults() {
    std::string increment = std::to_string(serialIncrement);
    const LPCSTR names[] = {keys::serialFillChar.name, keys::incrementSerial.name,
                            keys::saveSerialValue.name, keys::serialPrefix.name,
                            keys::serialNumber.name};
    const LPCSTR values[] = {serialFillChar, increment.c_str(), saveSerial ? "1" : "0",
                             serialPrefix, serialNumbering ? "1" : "0"};
    WritePrivateProfileStrings(PROFILE_SECTION, names, values, 5, PROFILE_FILE);
    return 1;
}

BOOL ONSERIALMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        CheckDlgButton(dialog, serialNumbering ? IDC_SERIAL_ON : IDC_SERIAL_OFF, 1);
        return 0;
    case WM_COMMAND: onSerialCommand(dialog, wParam); return 0;
    default: return 0;
    }
}

BOOL SERIALNUMSETMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG: serialSetInit(dialog); return 0;
    case WM_COMMAND:
        switch (wParam) {
        case IDC_SERIAL_SAVE_LAST:
            saveSerial = IsDlgButtonChecked(dialog, IDC_SERIAL_SAVE_LAST) ? 1 : 0;
            break;
        case IDOK: serialSetOk(dialog); break;
        case IDCANCEL: serialSetCancel(dialog); break;
        default: break;
        }
        return 0;
    default: return 0;
    }
}
