// The string table.
#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

// The About panel shows 600 to 608; 601 is left out on purpose and shows as an empty line.
const STRINGDEF strings[] = {
    // clang-format off
    {IDS_REGISTER_FAILED, "Error registering window class"},
    {IDS_CREATE_FAILED, "Window creation failed!"},
    {IDS_ABOUT_FIRST, "Mardex 1.0 - address labels on laser sheets"},
    {IDS_ABOUT_FIRST + 2, "Prints addresses on sheets of laser labels."},
    {IDS_ABOUT_FIRST + 3, "Label: choose or define the label sheet."},
    {IDS_ABOUT_FIRST + 4, "Quick, Single: type one label and print it."},
    {IDS_ABOUT_FIRST + 5, "Quick, Multiple: fill several labels at once."},
    {IDS_ABOUT_FIRST + 6, "Quick, Replicate: one address on a whole sheet."},
    {IDS_ABOUT_FIRST + 7, "File, Open: print from an address file."},
    {IDS_ABOUT_FIRST + 8, "Press F1 for help at any time."},
    // The file types of the File Open dialog, each description and pattern ended by the
    // separator that the string's last character names.
    {IDS_ADDRESS_FILTER, "Label Files(*.LBL)|*.lbl|Text Files(*.TXT)|*.txt|ALL Files(*.*)|*.*|"},
    {IDS_ADDRESS_FILTER_MORE, "Address lists (*.csv)|*.csv|Contacts (*.vcf)|*.vcf|"},
    {IDS_ADDRESS_FILTER_ANY, "Address files (*.lbl *.csv *.vcf)|*.lbl;*.csv;*.vcf|"},
    // clang-format on
};

} // namespace

extern const RESOURCEMODULE stringResources = {
    .strings = strings,
    .stringCount = ARRAY_COUNT(strings),
};
