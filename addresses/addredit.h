// The address editor ADDR_DE: the one address being typed, the required-field check and the
// lines of a label made from it.
#pragma once

#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "common/safetext.h"

struct AddressRecord {
    FixedText<50> name;
    FixedText<80> address1;
    FixedText<80> address2;
    FixedText<50> city;
    FixedText<35> state;
    FixedText<35> country;
    FixedText<20> postalCode;
    FixedText<50> attention;
};

#define ADDRESS_FIELDS 8
#define ADDRESS_LINES 10
#define ADDRESS_LINE_SIZE 100

extern AddressRecord addressRecord;
// The lines of the last address formatted; after n lines, buffer n is empty.
extern char addressLines[ADDRESS_LINES][ADDRESS_LINE_SIZE];

// The message for the first required field (requiredFields 0..7) whose length is 0, or null.
const char* requiredFieldMessage(const int lengths[ADDRESS_FIELDS]);
// Reads the eight fields of the dialog and checks them; false (after the message) when a
// required field is empty.
bool readAddressFields(HWND dialog);
// Turns addressRecord into addressLines; returns the number of lines, 0 to 6.
int formatAddressLines();
// The editor no longer offers an address as Same as last (a new run, a test).
void forgetLastAddress();
BOOL ADDRENTERMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
