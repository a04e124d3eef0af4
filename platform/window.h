// Window system: classes, windows, the message queue, painting, controls, dialogs, menus,
// accelerators, cursors, hooks and message boxes.
#pragma once

#include "platform/messages.h"
#include "platform/types.h"

// ---- Window classes ------------------------------------------------------------------------

struct WNDCLASS {
    UINT style;
    WNDPROC_T lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// Registers a class; false when the name is taken or the description is unusable.
BOOL RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
// Copies the class's description; false for an unknown class.
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc);

// ---- Windows -------------------------------------------------------------------------------

struct CREATESTRUCT {
    void* lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
};

// For a child window, menu is its id (cast to HMENU); otherwise the window's menu, or null for
// the class menu. Returns null when the class is unknown or WM_CREATE answers -1.
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height,
                  HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Destroys the window, its owned windows and its children.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int showCommand);
BOOL IsWindowVisible(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buf, int count);
int GetWindowTextLength(HWND hwnd);
void GetClientRect(HWND hwnd, RECT* rect);
// Position and size of the window on the screen (a child's: of its area on the screen).
void GetWindowRect(HWND hwnd, RECT* rect);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
HWND GetDesktopWindow();
// The parent of a child window, the owner of a pop-up window, else null.
HWND GetParent(HWND hwnd);
WORD GetWindowWord(HWND hwnd, int index);
WORD SetWindowWord(HWND hwnd, int index, WORD value);
LONG GetWindowLong(HWND hwnd, int index);
LONG SetWindowLong(HWND hwnd, int index, LONG value);
HWND GetFocus();
// Returns the window that had the focus before.
HWND SetFocus(HWND hwnd);
// Whether Shift, Ctrl or Alt (VK_SHIFT, VK_CONTROL, VK_MENU) was held for the last key message
// taken from the queue: the high bit set when it was. Other keys read as up.
short GetKeyState(int virtualKey);
HWND GetActiveWindow();
HWND SetActiveWindow(HWND hwnd);
HWND BringWindowToTop(HWND hwnd);

#define GWL_STYLE (-16)

// ---- Messages ------------------------------------------------------------------------------

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues the message; a null window gives a message for the thread itself.
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Waits for the next message of the queue (filters are accepted and not applied); 0 for
// WM_QUIT, which PostQuitMessage queues once every other message has been taken.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
// Looks at the queue without waiting; false when it is empty.
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// WM_KEYDOWN of a key that types a character queues WM_CHAR with that character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
void PostQuitMessage(int exitCode);
// A message number of its own for each name, the same one for every call with that name.
UINT RegisterWindowMessage(LPCSTR name);
// Procedure instances: the procedure itself on this platform.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);

// ---- Painting ------------------------------------------------------------------------------

struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

// Inside WM_PAINT: a context on the window being painted, clipped to the area to paint.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
// Asks for WM_PAINT of the area (null: the whole client area); the background is erased.
void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Paints the window now when part of it waits to be painted.
void UpdateWindow(HWND hwnd);

// ---- Controls and dialogs ------------------------------------------------------------------

// Dialog procedures answer TRUE for a message they handled; WM_INITDIALOG answers TRUE when
// the dialog should put the focus on its first tab stop itself.
HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC_T proc,
                       LPARAM param);
HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC_T proc);
// Runs the dialog modally: the owner is disabled until it ends. Returns the value given to
// EndDialog, or -1 when the template is missing.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC_T proc);
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC_T proc,
                   LPARAM param);
inline int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC proc) {
    return DialogBox(instance, templateName, owner, reinterpret_cast<DLGPROC_T>(proc));
}
inline HWND CreateDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC proc) {
    return CreateDialog(instance, templateName, owner, reinterpret_cast<DLGPROC_T>(proc));
}
void EndDialog(HWND dialog, int result);
// Gives Tab, Shift+Tab, Enter and Esc their dialog meaning and dispatches the message when it
// is for the dialog; false when the message belongs to another window.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
// Copies at most count - 1 bytes of the control's text; returns the length copied.
int GetDlgItemText(HWND dialog, int id, LPSTR buf, int count);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
// The number at the start of the text (blanks skipped); 0 and *translated false when there is
// none or it does not fit 16 bits.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Ticks check and clears every other button of the ids first to last.
void CheckRadioButton(HWND dialog, int first, int last, int check);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
// Horizontal units in the low word, vertical in the high word, of the system dialog font.
LONG GetDialogBaseUnits();
// Converts a rectangle in dialog units of this dialog into pixels.
void MapDialogRect(HWND dialog, RECT* rect);

// ---- Message boxes -------------------------------------------------------------------------

// Shows text in a box with the buttons and icon of style; returns the button chosen. Without a
// display it writes "caption: text" to standard error.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
// Where a message box goes when no window can show it: by default "caption: text" on standard
// error; a command-line program sets its own (null restores the default). It is answered with
// the button that changes nothing.
typedef void (*MESSAGESINK)(LPCSTR text, LPCSTR caption, UINT style);
void SetMessageSink(MESSAGESINK sink);
MESSAGESINK GetMessageSink();
void MessageBeep(UINT type);

// ---- Menus ---------------------------------------------------------------------------------

HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
HMENU GetMenu(HWND hwnd);
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DestroyMenu(HMENU menu);
void DrawMenuBar(HWND hwnd);
// The window's system menu (its Close item is SC_CLOSE); revert resets it.
HMENU GetSystemMenu(HWND hwnd, BOOL revert);
// Returns the item's earlier state (MF_GRAYED, ...), -1 when there is no such item.
int EnableMenuItem(HMENU menu, UINT item, UINT flags);
int CheckMenuItem(HMENU menu, UINT item, UINT flags);
#define MF_CHECKED 0x0008
#define MF_UNCHECKED 0x0000

// ---- Accelerators, strings, icons, bitmaps, cursors ----------------------------------------

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name);
// Turns a key message that matches an entry of the table into WM_COMMAND to hwnd (sent at
// once); false when the message is no such key or hwnd is disabled.
int TranslateAccelerator(HWND hwnd, HACCEL table, MSG* msg);
// Frees a loaded accelerator table; icons and cursors live for the whole run.
BOOL FreeResource(HACCEL resource);
// Copies string id (cut to size - 1 bytes); returns its length, 0 when there is no such string.
int LoadString(HINSTANCE instance, UINT id, LPSTR buf, int size);
HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Shows cursor at once; returns the cursor shown before.
HCURSOR SetCursor(HCURSOR cursor);

#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDC_CROSS MAKEINTRESOURCE(32515)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// ---- Hooks ---------------------------------------------------------------------------------

// Installs proc as the first message-filter hook; returns the hook installed before it, which
// the procedure hands to DefHookProc.
HHOOK SetWindowsHook(int hookId, HOOKPROC_T proc);
inline HHOOK SetWindowsHook(int hookId, FARPROC proc) {
    return SetWindowsHook(hookId, reinterpret_cast<HOOKPROC_T>(proc));
}
BOOL UnhookWindowsHook(int hookId, HOOKPROC_T proc);
// Passes the call on to the hook installed before (next, as SetWindowsHook returned it).
LRESULT DefHookProc(int code, WPARAM wParam, LPARAM lParam, HHOOK* next);
// Calls the message-filter hooks with msg (lParam points to it); true when a hook answered
// non-zero, meaning the message must not be processed.
BOOL CallMsgFilter(MSG* msg, int code);
