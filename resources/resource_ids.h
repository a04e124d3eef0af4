// The ids of the program's resources, in one place and grouped by kind: menu commands, the
// controls of each dialog template and window, strings, bitmaps and icons, and the names of
// templates and window classes. Numbers repeat only between templates or windows, never within
// one; the command ids are also the help context numbers.
#pragma once

// clang-format off

// Menu commands of the main window's menu "MARDEX".
#define IDM_FILE_OPEN           1102
#define IDM_LABEL               1103
#define IDM_QUICK_SINGLE        1105
#define IDM_EXIT                1107
#define IDM_ABOUT               1108
#define IDM_QUICK_MULTIPLE      1118
#define IDM_FONTS               1119
#define IDM_SERIAL_NUMBER       1120
#define IDM_BAR_CODE            1123
#define IDM_PREFERENCES         1126
#define IDM_QUICK_REPLICATE     1127
#define IDM_PRINTER_SETUP       1201
#define IDM_HELP                1501

// Dialog LABEL_DEF: the list of stored definitions.
#define IDC_LABEL_DEF_LIST      314

// Dialog ADDR_DE: the labels 101 to 108 and the edit fields 109 to 116, in field order.
#define IDC_ADDR_NAME_LABEL     101
#define IDC_ADDR_ADDRESS1_LABEL 102
#define IDC_ADDR_ADDRESS2_LABEL 103
#define IDC_ADDR_CITY_LABEL     104
#define IDC_ADDR_STATE_LABEL    105
#define IDC_ADDR_POSTAL_LABEL   106
#define IDC_ADDR_COUNTRY_LABEL  107
#define IDC_ADDR_ATTENTION_LABEL 108
#define IDC_ADDR_NAME           109
#define IDC_ADDR_ADDRESS1       110
#define IDC_ADDR_ADDRESS2       111
#define IDC_ADDR_CITY           112
#define IDC_ADDR_STATE          113
#define IDC_ADDR_COUNTRY        114
#define IDC_ADDR_POSTAL         115
#define IDC_ADDR_ATTENTION      116

// Dialog PRINTDLG, the printing dialog.
#define IDC_PRINT_PAGE          100
#define IDC_PRINT_DOCUMENT      101
#define IDC_PRINT_PRINTER       102

// Dialog SHEETCATALOG, the common sheets (the Label dialog's Special... button).
#define IDC_CATALOG_FILTER_LABEL 340
#define IDC_CATALOG_FILTER 341
#define IDC_CATALOG_LIST 342
#define IDC_CATALOG_COUNT 343

// Dialog CALIBRATE, the printer calibration (the Preferences dialog's Calibrate... button).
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

// Window "LabelSheet": the buttons of a Multiple sheet.
#define IDC_SHEET_CLOSE         122
#define IDC_SHEET_FONTS         123
#define IDC_SHEET_PRINT         502

// Window "AddrSelectWin": the buttons, and the list that the page fill reads.
#define IDC_ADDR_PRINT          120
#define IDC_ADDR_FONTS          123
#define IDC_ADDR_PRINTALL       503
#define IDC_ADDR_CLOSE          504
#define IDC_ADDR_SERIAL         507
#define IDC_ADDR_REPLICATE      509
#define IDC_ADDRESS_LIST        599

// Strings.
#define IDS_REGISTER_FAILED     91
#define IDS_CREATE_FAILED       92
#define IDS_ADDRESS_FILTER      94    // the file types of the File Open dialog
#define IDS_FILTER_MISSING      5     // no entry: shows the message for a missing string
#define IDS_ABOUT_FIRST         600   // the About panel: 600 to 608
#define IDS_ABOUT_LINES         9
#define IDS_BAR_CODE            1123  // the answer to Bar Code..., numbered as the command

// Bitmaps and icons.
#define IDB_ABOUT               3
#define RES_MAIN_NAME           "MARDEX"  // also the main menu, accelerators and class
#define RES_FILE_ICON           "MFILE"

// Dialog templates.
#define DLG_ADDR_DE             "ADDR_DE"
#define DLG_PRINTDLG            "PRINTDLG"
#define IDD_SHEET_CATALOG       "SHEETCATALOG"
#define IDD_CALIBRATE           "CALIBRATE"

// Window classes ("MARDEX" is RES_MAIN_NAME).
#define LABEL_SHEET_CLASS       "LabelSheet"
#define LABEL_WIN_CLASS         "LabelWin"
#define ADDRSELECT_CLASS        "AddrSelectWin"

// clang-format on
