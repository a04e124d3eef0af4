// The resources of the main window: menu, accelerators, strings, and bitmap 3, the About picture.
#include "addresses/addredit.h"
#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "resources/resources.h"

// Collects the main window's menu, accelerators, strings, icons and About picture into one module
// and registers it together with the modules of the dialogs. The tables are constant data, each
// reached from the module through a pointer and a count, and they refer to each other by address
// only. The two icons and two of the modules are defined elsewhere and are only declared here.
// Nothing is registered until installResources runs, so it has to be called before anything looks
// up a resource from these tables.
extern const ICONDEF mardexIcon;
extern const ICONDEF fileIcon;
// Declared by hand, so type and name must match the definitions, which need external linkage; a
// mismatch in the name shows up only at link time.
extern const RESOURCEMODULE catalogModule;
extern const RESOURCEMODULE calibrateModule;

namespace {

// A flat list in which MF_POPUP opens a submenu and MF_END marks the last entry of a level. File
// therefore runs from Open to Exit, and Label is back on the bar; MF_END on Help closes the bar
// itself. An entry added after the last one of a menu must take over its MF_END, or the entries
// that follow land in the wrong menu. The text after \t is only displayed; the keys work through
// the accelerator table.
const MENUITEMDEF mainMenu[] = {
    {MF_POPUP, 0, "&File"},
        {MF_STRING, IDM_FILE_OPEN, "&Open\tCTRL+O"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_STRING, IDM_PRINTER_SETUP, "Printer Setup...\tCTRL+P"},
        {MF_SEPARATOR, 0, nullptr},
        {MF_END, IDM_EXIT, "E&xit"},
    {MF_STRING, IDM_LABEL, "&Label"},
    {MF_POPUP, 0, "&Quick"},
        {MF_STRING, IDM_QUICK_MULTIPLE, "&Multiple"},
        {MF_STRING, IDM_QUICK_SINGLE, "S&ingle"},
        {MF_END, IDM_QUICK_REPLICATE, "&Replicate"},
    {MF_POPUP, 0, "&Settings"},
        {MF_STRING, IDM_FONTS, "&Fonts"},
        {MF_STRING, IDM_SERIAL_NUMBER, "&Serial Number..."},
        {MF_STRING, IDM_BAR_CODE, "&Bar Code..."},
        {MF_SEPARATOR, 0, nullptr},
        {MF_END, IDM_PREFERENCES, "Preferences..."},
    {MF_POPUP, 0, "&Info"},
        {MF_END, IDM_ABOUT, "About"},
    {MF_END, IDM_HELP, "&Help"},
};

// Menu and accelerator table can share one name because resources are looked up by type as well as
// by name.
const MENUDEF menus[] = {{RES_MAIN_NAME, mainMenu, ARRAY_COUNT(mainMenu)}};

// F1 as a virtual key; 15 as a character (Ctrl+O). "CTRL+P" in the menu has no entry.
const ACCELDEF mainAccelerators[] = {
    {FVIRTKEY, VK_F1, IDM_HELP},
    {0, 15, IDM_FILE_OPEN},
};

// The count covers both entries of mainAccelerators and follows the array.
const ACCELTABLEDEF accelerators[] = {{RES_MAIN_NAME, mainAccelerators, ARRAY_COUNT(mainAccelerators)}};

// The About panel shows 600 to 608; 601 is left out on purpose and shows as an empty line.
const STRINGDEF strings[] = {
    {IDS_REGISTER_FAILED, "Error registering window class"},
    {IDS_CREATE_FAILED, "Window creation failed!"},
    {600, "Mardex 1.0 - address labels on laser sheets"},
    {602, "Prints addresses on sheets of laser labels."},
    {603, "Label: choose or define the label sheet."},
    {604, "Quick, Single: type one label and print it."},
    {605, "Quick, Multiple: fill several labels at once."},
    {606, "Quick, Replicate: one address on a whole sheet."},
    {607, "File, Open: print from an address file."},
    {608, "Press F1 for help at any time."},
};

// The order is fixed by use: shapes give colours as indices, so 9 must stay red for the cross and
// 15 white for the sheet.
const COLORREF vgaPalette[16] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
    RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
};

// A sheet of labels coming out of a printer, one label marked with a red cross.
const SHAPEDEF aboutShapes[] = {
    {Shape::Fill, 6, 0, 0, 200, 200, nullptr},
    {Shape::Rect, 15, 45, 12, 110, 120, nullptr},
    {Shape::Frame, 8, 45, 12, 110, 120, nullptr},
    {Shape::Frame, 8, 51, 18, 46, 16, nullptr},
    {Shape::Rect, 4, 55, 21, 30, 2, nullptr},
    {Shape::Rect, 4, 55, 25, 22, 2, nullptr},
    {Shape::Rect, 4, 55, 29, 26, 2, nullptr},
    {Shape::Frame, 8, 101, 18, 46, 16, nullptr},
    {Shape::Rect, 4, 105, 21, 30, 2, nullptr},
    {Shape::Rect, 4, 105, 25, 22, 2, nullptr},
    {Shape::Rect, 4, 105, 29, 26, 2, nullptr},
    {Shape::Frame, 8, 51, 37, 46, 16, nullptr},
    {Shape::Frame, 8, 101, 37, 46, 16, nullptr},
    {Shape::Rect, 4, 105, 40, 30, 2, nullptr},
    {Shape::Rect, 4, 105, 44, 22, 2, nullptr},
    {Shape::Rect, 4, 105, 48, 26, 2, nullptr},
    {Shape::Frame, 8, 51, 56, 46, 16, nullptr},
    {Shape::Rect, 4, 55, 59, 30, 2, nullptr},
    {Shape::Rect, 4, 55, 63, 22, 2, nullptr},
    {Shape::Rect, 4, 55, 67, 26, 2, nullptr},
    {Shape::Frame, 8, 101, 56, 46, 16, nullptr},
    {Shape::Frame, 8, 51, 75, 46, 16, nullptr},
    {Shape::Frame, 8, 101, 75, 46, 16, nullptr},
    {Shape::Rect, 4, 105, 78, 30, 2, nullptr},
    {Shape::Rect, 4, 105, 82, 22, 2, nullptr},
    {Shape::Rect, 4, 105, 86, 26, 2, nullptr},
    {Shape::Frame, 8, 51, 94, 46, 16, nullptr},
    {Shape::Frame, 8, 101, 94, 46, 16, nullptr},
    {Shape::Line, 9, 104, 39, 144, 53, nullptr},
    {Shape::Line, 9, 104, 40, 144, 54, nullptr},
    {Shape::Line, 9, 144, 39, 104, 53, nullptr},
    {Shape::Line, 9, 144, 40, 104, 54, nullptr},
    {Shape::Rect, 7, 28, 100, 144, 22, nullptr},
    {Shape::Rect, 8, 14, 118, 172, 62, nullptr},
    {Shape::Frame, 0, 14, 118, 172, 62, nullptr},
    {Shape::Rect, 0, 36, 126, 128, 5, nullptr},
    {Shape::Rect, 1, 14, 176, 172, 8, nullptr},
    {Shape::Ellipse, 10, 166, 156, 10, 10, nullptr},
    {Shape::Ellipse, 9, 166, 140, 10, 10, nullptr},
    {Shape::Text, 11, 30, 134, 0, 26, "MARDEX"},
    {Shape::Text, 15, 30, 160, 0, 12, "labels"},
    {Shape::Frame, 0, 0, 0, 200, 200, nullptr},
};

// MAKEINTRESOURCE packs the number into a pointer-sized value, so this name is an id and must not
// be read as text.
const PICTUREDEF aboutPicture = {MAKEINTRESOURCE(IDB_ABOUT), 200, 200, vgaPalette, aboutShapes, ARRAY_COUNT(aboutShapes)};

// Only the addresses are taken, so it does not matter in which order the files' objects are
// initialised.
const ICONDEF* const icons[] = {&mardexIcon, &fileIcon};
const PICTUREDEF* const bitmaps[] = {&aboutPicture};

// Filled by position: menus, accelerators, strings, dialogs, icons, bitmaps, each as a table and
// its count. The null pair is the dialogs slot and must stay, or the icons would move into it. A
// count taken from the wrong array would still compile, so change both halves of a pair together.
const RESOURCEMODULE mainModule = {
    menus,   ARRAY_COUNT(menus),   accelerators, ARRAY_COUNT(accelerators), strings, ARRAY_COUNT(strings),
    nullptr, 0,                    icons,        ARRAY_COUNT(icons),        bitmaps, ARRAY_COUNT(bitmaps),
};

} // namespace

// Modules are handed over by address, which is why they are objects with static storage rather
// than locals.
void installResources() {
    AddResourceModule(&mainModule);
    // The address editor registers through a function of its own, so its module is not named here.
    addAddressEditorResources();
    AddResourceModule(&catalogModule);
    AddResourceModule(&calibrateModule);
}
