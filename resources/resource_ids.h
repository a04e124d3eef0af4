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

// File, Open: the file types offered beside those of string 94 (CSV address lists and vCard
// contacts), in the same "description|pattern|" form.
#define IDS_ADDRESS_FILTER_MORE 95
