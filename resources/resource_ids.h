// The ids of the program's resources, grouped by kind.
#pragma once

// Names shared by the main window's class, menu, accelerator table and icon.
#define RES_MAIN_NAME "MARDEX"
#define RES_FILE_ICON "MFILE"

// Bitmaps.
#define IDB_ABOUT 3

// Commands of the main menu (they are also help context numbers).
#define IDM_FILE_OPEN 1102
#define IDM_LABEL 1103
#define IDM_QUICK_SINGLE 1105
#define IDM_EXIT 1107
#define IDM_ABOUT 1108
#define IDM_QUICK_MULTIPLE 1118
#define IDM_FONTS 1119
#define IDM_SERIAL_NUMBER 1120
#define IDM_BAR_CODE 1123
#define IDM_PREFERENCES 1126
#define IDM_QUICK_REPLICATE 1127
#define IDM_PRINTER_SETUP 1201
#define IDM_HELP 1501

// Strings.
#define IDS_REGISTER_FAILED 91
#define IDS_CREATE_FAILED 92
#define IDS_ABOUT_FIRST 600
#define IDS_ABOUT_LINES 9

// Define Label Style dialog LABEL_DEF: its controls, and the strings that name its fields in
// the error message of Add (string number = control id of the field).
#define IDC_LDEF_FRAME 301
#define IDC_LDEF_AS_DEFAULT 302
#define IDC_LDEF_ROWS 303
#define IDC_LDEF_COLUMNS 304
#define IDC_LDEF_HEIGHT 305
#define IDC_LDEF_WIDTH 306
#define IDC_LDEF_BRAND 307
#define IDC_LDEF_PRODUCT 308
#define IDC_LDEF_TOP 309
#define IDC_LDEF_LEFT 310
#define IDC_LDEF_GAP 311
#define IDS_LDEF_ROW_GAP 312
#define IDC_LDEF_SPECIAL 313
#define IDC_LDEF_LIST 314
#define IDC_LDEF_CLEAR 1102
#define IDC_LDEF_DELETE 1103
#define IDC_LDEF_ADD 2117

// Serial numbering: ON_SERIAL (on, off, Settings...) and SERIALNUMSET.
#define IDC_SERIAL_ON 1110
#define IDC_SERIAL_OFF 1111
#define IDC_SERIAL_SETTINGS 1112
#define IDC_SERIAL_PREFIX 1104
#define IDC_SERIAL_NEXT 1105
#define IDC_SERIAL_STEP 1106
#define IDC_SERIAL_FILLER 1107
#define IDC_SERIAL_AS_DEFAULT 1108
#define IDC_SERIAL_SAVE_LAST 1109

// Preferences dialog SETTINGS.
#define IDC_PREF_FONTING_FRAME 105
#define IDC_PREF_FONT 123
#define IDC_PREF_SERIAL 702
#define IDC_PREF_SERIAL_STATE 703
#define IDC_PREF_ACTIVE 2123
#define IDC_PREF_AS_DEFAULT 2124
