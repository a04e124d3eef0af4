// String 94: the file types of the File Open dialog, each description and pattern ended by the
// separator that the string's last character names.
#include "addresses/addrfile.h"
#include "platform/resource.h"
#include "resources/resource_ids.h"

namespace {

const STRINGDEF addrFileStrings[] = {
    {IDS_ADDRESS_FILTER, "Label Files(*.LBL)|*.lbl|Text Files(*.TXT)|*.txt|ALL Files(*.*)|*.*|"},
    {IDS_ADDRESS_FILTER_MORE, "Address lists (*.csv)|*.csv|Contacts (*.vcf)|*.vcf|"},
};

const RESOURCEMODULE addrFileModule = {
    nullptr, 0, nullptr, 0, addrFileStrings, ARRAY_COUNT(addrFileStrings), nullptr, 0, nullptr, 0, nullptr, 0,
};

} // namespace

void addAddressFileResources() { AddResourceModule(&addrFileModule); }
