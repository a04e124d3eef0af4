// The texts of the program's message boxes, a string each.
#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

namespace {

const STRINGDEF messages[] = {
    // clang-format off
    // A second start turned away.
    {IDS_ALREADY_RUNNING, "There is a problem, probably not enough memory to run"},
    // The printer errors.
    {IDS_NO_PRINTER_DC, "Cannot create printer DC!"},
    {IDS_STARTDOC_FAILED, "STARTDOC escape problem"},
    {IDS_ENDDOC_FAILED, "EndDoc function problem"},
    {IDS_FONT_NOT_KEPT, "The font could not be kept in Mardex.ini; it is used until Mardex ends."},
    // The Label dialog.
    {IDS_NO_DEF_CHOSEN, "No Label definition chosen"},
    {IDS_CONFIRM_DELETE, "Confirm delete?"},
    {IDS_DEF_NOT_STORED, "The label definition could not be stored in Mardex.ini."},
    {IDS_DEFAULT_NOT_STORED, "The default sheet could not be stored in Mardex.ini."},
    // Special...
    {IDS_CHOOSE_SHEET, "Choose a sheet in the list, or Cancel."},
    // The address window.
    {IDS_NO_ADDRESSES, "No addresses chosen"},
    {IDS_REPLICATE_ONE, "Only one selection allowed in replication"},
    // A click on a filled label.
    {IDS_REMOVE_ADDRESS, "Remove the address from this label?"},
    // Settings, Serial Number...
    {IDS_SERIAL_STEP, "Increment by:\n\nThis field takes a whole number from -32768 to 32767, other than 0."},
    // Calibrate...
    {IDS_CAL_DISTANCE_FORMAT, "Type each distance in inches (such as 1.03) or in millimetres (such as 26 mm)."},
    {IDS_CAL_MISFIT, "These distances do not fit the calibration page of this printer. Measure from the paper's left and top edges to the centre of each cross, and try again."},
    {IDS_CAL_LIMITS, "Moves are at most 2 inches each way, scales between 0.5 and 2 (1 is no change)."},
    {IDS_CAL_NOT_STORED, "The calibration could not be stored in Mardex.ini."},
    // Settings, Bar Code...
    {IDS_BARCODE_NOT_STORED, "The bar code settings could not be stored in Mardex.ini."},
    // clang-format on
};

} // namespace

extern const RESOURCEMODULE messageResources = {
    .strings = messages,
    .stringCount = ARRAY_COUNT(messages),
};
