// The program's resources: tables handed to the platform once at start-up.
#pragma once

struct RESOURCEMODULE;

// Adds every resource module of the program (menus, accelerators, strings, dialog templates,
// icons, bitmaps); calling it again changes nothing. WinMain and the command line call it
// before anything loads a resource.
void installResources();

// The modules, one per resource file.
extern const RESOURCEMODULE mainMenuResources;    // main_menu.cpp: menu and accelerators "MARDEX"
extern const RESOURCEMODULE stringResources;      // strings.cpp: the string table
extern const RESOURCEMODULE bitmapResources;      // about_bitmap.cpp: bitmap 3
extern const RESOURCEMODULE iconResources;        // icons.cpp: the icons MARDEX and MFILE
extern const RESOURCEMODULE addrEditorResources;  // addr_de.cpp: the dialog ADDR_DE
extern const RESOURCEMODULE printDialogResources; // printdlg.cpp: the dialog PRINTDLG
extern const RESOURCEMODULE
    labelDefResources; // label_def.cpp: the dialog LABEL_DEF and its strings
extern const RESOURCEMODULE onSerialResources;     // on_serial.cpp: the dialog ON_SERIAL
extern const RESOURCEMODULE serialNumSetResources; // serialnumset.cpp: the dialog SERIALNUMSET
extern const RESOURCEMODULE settingsResources;     // settings.cpp: the dialog SETTINGS
extern const RESOURCEMODULE catalogResources;      // catalog_dlg.cpp: the dialog SHEETCATALOG
extern const RESOURCEMODULE calibrateResources;    // calibrate_dlg.cpp: the dialog CALIBRATE
extern const RESOURCEMODULE barCodeResources;      // barcode_dlg.cpp: the dialog BARCODE
extern const RESOURCEMODULE messageResources;      // messages.cpp: the message box texts
