// Common dialogs of printing: Print and Printer Setup (PrintDlg) on Qt's print dialog, and the
// Font dialog (ChooseFont), a dialog of our own on Qt widgets.
#pragma once

#include "platform/print.h"

// The ids that stand for the Print, Print Setup and Font dialogs while one of their controls
// other than OK and Cancel holds the focus (GetFocus); also their help context numbers.
#define PRINTDLG_ID_PRINT 1190
#define PRINTDLG_ID_SETUP 1191
#define FONTDLG_ID 1192

#define PD_ALLPAGES 0x00000000
#define PD_SELECTION 0x00000001
#define PD_PAGENUMS 0x00000002
#define PD_NOSELECTION 0x00000004
#define PD_NOPAGENUMS 0x00000008
#define PD_COLLATE 0x00000010
#define PD_PRINTTOFILE 0x00000020
#define PD_PRINTSETUP 0x00000040
#define PD_NOWARNING 0x00000080
#define PD_RETURNDC 0x00000100
#define PD_RETURNIC 0x00000200
#define PD_RETURNDEFAULT 0x00000400
#define PD_SHOWHELP 0x00000800
#define PD_USEDEVMODECOPIES 0x00040000
#define PD_DISABLEPRINTTOFILE 0x00080000
#define PD_HIDEPRINTTOFILE 0x00100000

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;  // DEVMODE of the chosen printer, in and out
    HGLOBAL hDevNames; // DEVNAMES of the chosen printer, in and out
    HDC hDC;           // with PD_RETURNDC / PD_RETURNIC
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    FARPROC lpfnPrintHook;
    FARPROC lpfnSetupHook;
    LPCSTR lpPrintTemplateName;
    LPCSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};

// Shows the Print dialog (the Printer Setup dialog with PD_PRINTSETUP). Non-zero when the user
// confirmed: hDevMode and hDevNames then hold new blocks for the printer chosen (the blocks
// passed in are released), and nCopies the copies. On cancel the record is left as it was.
// The printer list holds the PDF printer and every CUPS queue. Without a display it confirms
// the current printer at once.
BOOL PrintDlg(PRINTDLG* pd);

#define CF_SCREENFONTS 0x00000001
#define CF_PRINTERFONTS 0x00000002
#define CF_BOTH (CF_SCREENFONTS | CF_PRINTERFONTS)
#define CF_SHOWHELP 0x00000004
#define CF_INITTOLOGFONTSTRUCT 0x00000040
#define CF_USESTYLE 0x00000080
#define CF_EFFECTS 0x00000100
#define CF_APPLY 0x00000200
#define CF_ANSIONLY 0x00000400
#define CF_NOVECTORFONTS 0x00000800
#define CF_NOSIMULATIONS 0x00001000
#define CF_LIMITSIZE 0x00002000
#define CF_FIXEDPITCHONLY 0x00004000
#define CF_WYSIWYG 0x00008000
#define CF_FORCEFONTEXIST 0x00010000
#define CF_SCALABLEONLY 0x00020000
#define CF_TTONLY 0x00040000
#define CF_NOFACESEL 0x00080000
#define CF_NOSTYLESEL 0x00100000
#define CF_NOSIZESEL 0x00200000

#define BOLD_FONTTYPE 0x0100
#define ITALIC_FONTTYPE 0x0200
#define REGULAR_FONTTYPE 0x0400
#define SCREEN_FONTTYPE 0x2000
#define PRINTER_FONTTYPE 0x4000
#define SIMULATED_FONTTYPE 0x8000

struct CHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;            // the printer whose fonts are offered and whose resolution sizes lfHeight
    LOGFONT* lpLogFont; // the start (CF_INITTOLOGFONTSTRUCT) and the choice
    int iPointSize;     // the size chosen, in tenths of a point
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    FARPROC lpfnHook;
    LPCSTR lpTemplateName;
    HINSTANCE hInstance;
    LPSTR lpszStyle;
    WORD nFontType;
    int nSizeMin;
    int nSizeMax;
};

// Shows the Font dialog. Non-zero when the user confirmed: *lpLogFont then holds the face,
// weight, italic, underline, strike-out, the height (negative, at the resolution of hDC or of
// the screen) and lfPointTenths, iPointSize the size in tenths of a point. The dialog lists
// half points up to 12 and takes a size typed with one decimal, from 1 to 1600 points (from
// nSizeMin to nSizeMax with CF_LIMITSIZE). On cancel nothing is changed.
BOOL ChooseFont(CHOOSEFONT* cf);
