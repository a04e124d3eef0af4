// The resource format: menus, accelerators, string tables, dialog templates, icons and
// bitmaps are tables that the application hands to the platform once (AddResourceModule);
// LoadMenu, LoadString, DialogBox, ... find them by name or number.
#pragma once

#include "platform/types.h"

// A menu: items in order; MF_POPUP opens a popup whose items follow, MF_END marks the last
// item of the menu bar or of a popup, MF_SEPARATOR a line. "&" marks the mnemonic, the text
// after a tab is shown as the shortcut.
struct MENUITEMDEF {
    UINT flags;
    UINT id;
    LPCSTR text;
};

// An accelerator: a virtual key (FVIRTKEY, with FSHIFT, FCONTROL, FALT as needed) or a
// character code, and the command it gives.
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10
struct ACCELDEF {
    BYTE flags;
    WORD key;
    WORD cmd;
};

struct STRINGDEF {
    UINT id;
    LPCSTR text;
};

// A dialog control: class "BUTTON", "EDIT", "STATIC", "LISTBOX" (or a registered class),
// position and size in dialog units. WS_CHILD and WS_VISIBLE are implied.
struct DLGITEMDEF {
    LPCSTR className;
    LPCSTR text;
    int id;
    int x, y, cx, cy;
    DWORD style;
};

// A dialog template; x, y are dialog units from the owner's client area (or the screen with
// DS_ABSALIGN), cx, cy the size of the client area in dialog units.
struct DLGTEMPLATEDEF {
    LPCSTR name;
    DWORD style;
    int x, y, cx, cy;
    LPCSTR caption;
    int pointSize; // with DS_SETFONT
    LPCSTR faceName;
    const DLGITEMDEF* items;
    int itemCount;
};

// A picture in 16 colours: a palette and a list of shapes drawn in order, at the size given.
enum class Shape : BYTE { Fill, Rect, Frame, Ellipse, Line, Text };
struct SHAPEDEF {
    Shape shape;
    BYTE colour;        // palette index 0 .. 15
    short x, y, cx, cy; // Line: from (x, y) to (cx, cy); Text: cy is the pixel height
    LPCSTR text;
};
struct PICTUREDEF {
    LPCSTR name; // a name, or MAKEINTRESOURCE(number)
    int width, height;
    const COLORREF* palette; // 16 entries
    const SHAPEDEF* shapes;
    int shapeCount;
};

// An icon: rows of characters, each standing for a palette entry ('.' transparent).
struct ICONDEF {
    LPCSTR name;
    int size;       // width and height
    LPCSTR colours; // the characters of the rows, in palette order
    const COLORREF* palette;
    const LPCSTR* rows;
};

struct MENUDEF {
    LPCSTR name;
    const MENUITEMDEF* items;
    int count;
};
struct ACCELTABLEDEF {
    LPCSTR name;
    const ACCELDEF* entries;
    int count;
};

// Filled with designated initialisers; what a module leaves out is empty.
struct RESOURCEMODULE {
    const MENUDEF* menus = nullptr;
    int menuCount = 0;
    const ACCELTABLEDEF* accelerators = nullptr;
    int acceleratorCount = 0;
    const STRINGDEF* strings = nullptr;
    int stringCount = 0;
    const DLGTEMPLATEDEF* const* dialogs = nullptr;
    int dialogCount = 0;
    const ICONDEF* const* icons = nullptr;
    int iconCount = 0;
    const PICTUREDEF* const* bitmaps = nullptr;
    int bitmapCount = 0;
};

// Adds the module's resources; a module added twice counts once.
void AddResourceModule(const RESOURCEMODULE* module);
// The dialog template of that name, null when there is none.
const DLGTEMPLATEDEF* FindDialogTemplate(LPCSTR name);

#define ARRAY_COUNT(a) (static_cast<int>(sizeof(a) / sizeof((a)[0])))
