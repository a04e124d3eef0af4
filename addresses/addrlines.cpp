// The lines of one label from the address typed in the editor.
#include "addresses/addredit.h"

#include "common/state.h"

#include <cstdio>
#include <cstring>
#include <string>

AddressRecord addressRecord;
char addressLines[ADDRESS_LINES][ADDRESS_LINE_SIZE];

namespace {

// Writes text into line buffer n (cut to 99 bytes, never inside a character); returns the
// length of the whole text, as the formatting rules count it.
int put(int n, const std::string& text) {
    copyText(addressLines[n], ADDRESS_LINE_SIZE, text.c_str());
    return static_cast<int>(text.size());
}

} // namespace

const char* requiredFieldMessage(const int lengths[ADDRESS_FIELDS]) {
    // clang-format off
    static const char* const messages[ADDRESS_FIELDS] = {
        "Name not entered",        "Street not entered", "Street not entered",
        "City not entered",        "State not entered",  "Street not entered",
        "Postal code not entered", "Postal code not entered"};
    // clang-format on
    for (int k = 0; k < ADDRESS_FIELDS; ++k)
        if (lengths[k] == 0 && requiredFields[k] == 1) return messages[k];
    return nullptr;
}

int formatAddressLines() {
    std::memset(addressLines, 0, sizeof addressLines);
    const AddressRecord& a = addressRecord;
    int n = 0;
    if (put(0, std::string("Attn: ") + a.attention.c_str()) > 6) n = 1;
    if (put(n, a.name.c_str()) > 0) ++n;
    if (put(n, a.address1.c_str()) > 0) ++n;
    if (put(n, a.address2.c_str()) > 0) ++n;
    std::string city = std::string(a.city) + ", " + a.state.c_str() + " " + a.postalCode.c_str();
    if (put(n, city) > 3) ++n;
    if (put(n, a.country.c_str()) > 0) ++n;
    return n;
}
