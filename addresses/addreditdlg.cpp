// The address editor's dialog procedure and the read of its eight fields with the
// required-field check.
#include "addresses/addredit.h"

#include "common/safetext.h"
#include "common/state.h"

namespace {

// The text of the required-field message being shown.
FixedText<64> messageText;

template <size_t N> int readField(HWND dialog, int id, FixedText<N>& field) {
    int n = GetDlgItemText(dialog, id, field.text, static_cast<int>(N));
    if (n < 0) n = 0;
    // A read cut at the field's capacity may end inside a UTF-8 character: drop that partial
    // character, so a label never prints half of one.
    int kept = static_cast<int>(utf8CutLength(field.text, static_cast<size_t>(n)));
    field.text[kept] = 0;
    return kept;
}

} // namespace

bool readAddressFields(HWND dialog) {
    AddressRecord& a = addressRecord;
    a.name.clear();
    a.address1.clear();
    a.address2.clear();
    a.city.clear();
    a.state.clear();
    a.country.clear();
    a.postalCode.clear();
    a.attention.clear();
    messageText.clear();

    int lengths[ADDRESS_FIELDS];
    lengths[0] = readField(dialog, IDC_ADDR_NAME, a.name);
    lengths[1] = readField(dialog, IDC_ADDR_ADDRESS1, a.address1);
    lengths[2] = readField(dialog, IDC_ADDR_ADDRESS2, a.address2);
    lengths[3] = readField(dialog, IDC_ADDR_CITY, a.city);
    lengths[4] = readField(dialog, IDC_ADDR_STATE, a.state);
    lengths[5] = readField(dialog, IDC_ADDR_COUNTRY, a.country);
    lengths[6] = readField(dialog, IDC_ADDR_POSTAL, a.postalCode);
    lengths[7] = readField(dialog, IDC_ADDR_ATTENTION, a.attention);

    const char* message = requiredFieldMessage(lengths);
    if (!message) return true;
    messageText = message;
    MessageBox(dialog, messageText, "Required Field Error", MB_OK | MB_ICONSTOP);
    return false;
}

namespace {

// The address confirmed last in the editor, offered by Same as last.
AddressRecord lastConfirmed;
bool haveLastConfirmed = false;

void fillSameAsLast(HWND dialog) {
    if (!haveLastConfirmed) return;
    const AddressRecord& a = lastConfirmed;
    SetDlgItemText(dialog, IDC_ADDR_NAME, a.name);
    SetDlgItemText(dialog, IDC_ADDR_ADDRESS1, a.address1);
    SetDlgItemText(dialog, IDC_ADDR_ADDRESS2, a.address2);
    SetDlgItemText(dialog, IDC_ADDR_CITY, a.city);
    SetDlgItemText(dialog, IDC_ADDR_STATE, a.state);
    SetDlgItemText(dialog, IDC_ADDR_COUNTRY, a.country);
    SetDlgItemText(dialog, IDC_ADDR_POSTAL, a.postalCode);
    SetDlgItemText(dialog, IDC_ADDR_ATTENTION, a.attention);
}

} // namespace

void forgetLastAddress() { haveLastConfirmed = false; }

// Every message answers 0: no initial focus, and the fields open empty each time. Same as last
// is there once an address was confirmed.
BOOL ADDRENTERMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) {
        EnableWindow(GetDlgItem(dialog, IDC_ADDR_SAME_AS_LAST), haveLastConfirmed);
        return 0;
    }
    if (message != WM_COMMAND) return 0;
    switch (wParam) {
    case IDOK:
        if (readAddressFields(dialog)) {
            lastConfirmed = addressRecord;
            haveLastConfirmed = true;
            EndDialog(dialog, 1);
        }
        return 0;
    case IDCANCEL: EndDialog(dialog, 0); return 0;
    case IDC_ADDR_SAME_AS_LAST: fillSameAsLast(dialog); return 0;
    default: return 0;
    }
}
