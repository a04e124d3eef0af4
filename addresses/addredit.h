// The address editor ADDR_DE: the one address being typed, the required-field check and the
// lines of a label made from it.
#pragma once

#include "platform/platform.h"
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

// Controls of ADDR_DE: the labels 101 to 108 and the edit fields 109 to 116, in field order.
#define IDC_ADDR_NAME_LABEL 101
#define IDC_ADDR_ADDRESS1_LABEL 102
#define IDC_ADDR_ADDRESS2_LABEL 103
#define IDC_ADDR_CITY_LABEL 104
#define IDC_ADDR_STATE_LABEL 105
#define IDC_ADDR_POSTAL_LABEL 106
#define IDC_ADDR_COUNTRY_LABEL 107
#define IDC_ADDR_ATTENTION_LABEL 108
#define IDC_ADDR_NAME 109
#define IDC_ADDR_ADDRESS1 110
#define IDC_ADDR_ADDRESS2 111
#define IDC_ADDR_CITY 112
#define IDC_ADDR_STATE 113
#define IDC_ADDR_COUNTRY 114
#define IDC_ADDR_POSTAL 115
#define IDC_ADDR_ATTENTION 116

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
BOOL ADDRENTERMSGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Adds the ADDR_DE template to the resources; called once at start-up (a second call is harmless).
void addAddressEditorResources();
