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

// Dialog LABEL_DEF, Define Label Style: its controls, and the strings that name its fields in
// the error message of Add (string number = control id of the field).
#define IDC_LDEF_FRAME          301
#define IDC_LDEF_AS_DEFAULT     302
#define IDC_LDEF_ROWS           303
#define IDC_LDEF_COLUMNS        304
#define IDC_LDEF_HEIGHT         305
#define IDC_LDEF_WIDTH          306
#define IDC_LDEF_BRAND          307
#define IDC_LDEF_PRODUCT        308
#define IDC_LDEF_TOP            309
#define IDC_LDEF_LEFT           310
#define IDC_LDEF_GAP            311
#define IDS_LDEF_ROW_GAP        312
#define IDC_LDEF_ROW_GAP        312   // Between rows: the row gap field, named by string 312
#define IDC_LDEF_SPECIAL        313
#define IDC_LDEF_LIST           314
#define IDC_LDEF_CLEAR          1102
#define IDC_LDEF_DELETE         1103
#define IDC_LDEF_ADD            2117

// Dialogs ON_SERIAL (on, off, Settings...) and SERIALNUMSET, serial numbering.
#define IDC_SERIAL_ON           1110
#define IDC_SERIAL_OFF          1111
#define IDC_SERIAL_SETTINGS     1112
#define IDC_SERIAL_PREFIX       1104
#define IDC_SERIAL_NEXT         1105
#define IDC_SERIAL_STEP         1106
#define IDC_SERIAL_FILLER       1107
#define IDC_SERIAL_AS_DEFAULT   1108
#define IDC_SERIAL_SAVE_LAST    1109

// Dialog SETTINGS, the preferences.
#define IDC_PREF_FONTING_FRAME  105
#define IDC_PREF_FONT           123
#define IDC_PREF_SERIAL         702
#define IDC_PREF_SERIAL_STATE   703
#define IDC_PREF_ACTIVE         2123
#define IDC_PREF_AS_DEFAULT     2124
#define IDC_PREF_CALIBRATE      704   // Calibrate...: the printer calibration dialog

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
#define IDC_ADDR_SAME_AS_LAST   130   // fills the fields with the address confirmed last

// Dialog PRINTDLG, the printing dialog.
#define IDC_PRINT_PAGE          100
#define IDC_PRINT_DOCUMENT      101
#define IDC_PRINT_PRINTER       102

// Dialog SHEETCATALOG, the common sheets (the Label dialog's Special... button).
#define IDC_CATALOG_FILTER      341
#define IDC_CATALOG_LIST        342
#define IDC_CATALOG_COUNT       343

// Dialog CALIBRATE, the printer calibration (the Preferences dialog's Calibrate... button).
#define IDC_CAL_PRINTER         720
#define IDC_CAL_EXPECTED        721
#define IDC_CAL_RIGHT           722
#define IDC_CAL_DOWN            723
#define IDC_CAL_SCALEX          724
#define IDC_CAL_SCALEY          725
#define IDC_CAL_AX              726
#define IDC_CAL_AY              727
#define IDC_CAL_BX              728
#define IDC_CAL_BY              729
#define IDC_CAL_COMPUTE         730
#define IDC_CAL_PRINT_PAGE      731

// Dialog BARCODE, the postal bar code (Settings, Bar Code...).
#define IDC_BC_NONE             780
#define IDC_BC_IMB              781
#define IDC_BC_RM4SCC           782
#define IDC_BC_KIX              783
#define IDC_BC_JAPANPOST        784
#define IDC_BC_BARCODE_ID       785
#define IDC_BC_SERVICE          786
#define IDC_BC_MAILER           787
#define IDC_BC_SERIAL           788
#define IDC_BC_LABEL_SERIAL     789
#define IDC_BC_BELOW            790
#define IDC_BC_ABOVE            791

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
#define IDS_ADDRESS_FILTER_MORE 95    // File, Open: the CSV and vCard types beside those of 94
#define IDS_ADDRESS_FILTER_ANY  96    // File, Open: every kind of address file at once, offered first

// Bitmaps and icons.
#define IDB_ABOUT               3
#define RES_MAIN_NAME           "MARDEX"  // also the main menu, accelerators and class
#define RES_FILE_ICON           "MFILE"

// Dialog templates.
#define DLG_ADDR_DE             "ADDR_DE"
#define DLG_PRINTDLG            "PRINTDLG"
#define DLG_LABEL_DEF           "LABEL_DEF"
#define DLG_ON_SERIAL           "ON_SERIAL"
#define DLG_SERIALNUMSET        "SERIALNUMSET"
#define DLG_SETTINGS            "SETTINGS"
#define DLG_SHEET_CATALOG       "SHEETCATALOG"
#define DLG_CALIBRATE           "CALIBRATE"
#define DLG_BARCODE             "BARCODE"

// Window classes ("MARDEX" is RES_MAIN_NAME).
#define LABEL_SHEET_CLASS       "LabelSheet"
#define LABEL_WIN_CLASS         "LabelWin"
#define ADDRSELECT_CLASS        "AddrSelectWin"

// Message texts of the message boxes (resources/messages.cpp).
#define IDS_ALREADY_RUNNING     2000  // a second start turned away
#define IDS_NO_PRINTER_DC       2001  // the printer errors
#define IDS_STARTDOC_FAILED     2002
#define IDS_ENDDOC_FAILED       2003
#define IDS_FONT_NOT_KEPT       2004
#define IDS_NO_DEF_CHOSEN       2010  // the Label dialog
#define IDS_CONFIRM_DELETE      2011
#define IDS_DEF_NOT_STORED      2012
#define IDS_DEFAULT_NOT_STORED  2013
#define IDS_CHOOSE_SHEET        2014  // Special...
#define IDS_NO_ADDRESSES        2020  // the address window
#define IDS_REPLICATE_ONE       2021
#define IDS_REMOVE_ADDRESS      2022  // a click on a filled label
#define IDS_SERIAL_STEP         2030  // Settings, Serial Number...
#define IDS_CAL_DISTANCE_FORMAT 2040  // Calibrate...
#define IDS_CAL_MISFIT          2041
#define IDS_CAL_LIMITS          2042
#define IDS_CAL_NOT_STORED      2043
#define IDS_BARCODE_NOT_STORED  2050  // Settings, Bar Code...

// clang-format on
