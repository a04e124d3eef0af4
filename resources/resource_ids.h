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

// The common sheets dialog SHEETCATALOG, opened from the Label dialog's Special... button.
#define IDD_SHEET_CATALOG "SHEETCATALOG"
#define IDC_CATALOG_FILTER_LABEL 340
#define IDC_CATALOG_FILTER 341
#define IDC_CATALOG_LIST 342
#define IDC_CATALOG_COUNT 343

// The printer calibration dialog CALIBRATE, opened from the Preferences dialog's Calibrate...
#define IDD_CALIBRATE "CALIBRATE"
#define IDC_CAL_PRINTER 720
#define IDC_CAL_RIGHT_LABEL 721
#define IDC_CAL_RIGHT 722
#define IDC_CAL_DOWN_LABEL 723
#define IDC_CAL_DOWN 724
#define IDC_CAL_SCALEX_LABEL 725
#define IDC_CAL_SCALEX 726
#define IDC_CAL_SCALEY_LABEL 727
#define IDC_CAL_SCALEY 728
#define IDC_CAL_CROSSES 729
#define IDC_CAL_AX_LABEL 730
#define IDC_CAL_AX 731
#define IDC_CAL_AY_LABEL 732
#define IDC_CAL_AY 733
#define IDC_CAL_BX_LABEL 734
#define IDC_CAL_BX 735
#define IDC_CAL_BY_LABEL 736
#define IDC_CAL_BY 737
#define IDC_CAL_COMPUTE 738
#define IDC_CAL_PRINT_PAGE 739
#define IDC_CAL_EXPECTED 740
#define IDC_CAL_SETTINGS 741
