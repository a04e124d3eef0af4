// The common File Open dialog, on Qt's file dialog.
#pragma once

#include "platform/types.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_SHOWHELP 0x00000010
#define OFN_ENABLEHOOK 0x00000020
#define OFN_ENABLETEMPLATE 0x00000040
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

// The message registered under this name reaches the hook when the user accepts a file; a
// non-zero answer keeps the dialog open.
#define FILEOKSTRING "commdlg_FileNameOK"

// The ids that the Open dialog's fields have while they hold the focus (GetFocus), which are
// also their help context numbers; its Open and Cancel buttons are IDOK and IDCANCEL, and
// every other part of it counts as IDOK.
#define FILEOPEN_ID_NAME 1180
#define FILEOPEN_ID_TYPES 1181
#define FILEOPEN_ID_FILES 1182
#define FILEOPEN_ID_FOLDER 1183
#define FILEOPEN_ID_PLACES 1184

// CommDlgExtendedError values.
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter; // pairs of description and patterns ("*.txt;*.lst"), each ended by a
                        // zero, the list by a second zero
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1 for the first pair; the pair in use when the dialog ends
    LPSTR lpstrFile;    // in: a name to start with (or empty); out: the full path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle; // out: the name without its folder
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle; // null: "Open"
    DWORD Flags;
    WORD nFileOffset;    // out: where the name starts in lpstrFile
    WORD nFileExtension; // out: where the extension starts (after the dot), or the end
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    OFNHOOKPROC_T lpfnHook; // with OFN_ENABLEHOOK: WM_INITDIALOG (lParam: this record) and the
                            // FILEOKSTRING message
    LPCSTR lpTemplateName;  // a template of the program's own is not supported (ignored)
};

// Non-zero when the user chose a file; 0 for Cancel or an error (CommDlgExtendedError).
BOOL GetOpenFileName(OPENFILENAME* ofn);
DWORD CommDlgExtendedError();
