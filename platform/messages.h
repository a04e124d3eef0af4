// Message numbers, notification codes and styles shared by the platform and the application.
// The values are ours, except where the program's own text fixes a number.
#pragma once

#include "platform/types.h"

// Window messages.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETREDRAW 0x000B
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
// PostQuitMessage raises a flag instead of queueing this number. takeQuit builds the message when
// no matching posted message is left, and GetMessage answers FALSE for it.
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_SETFONT 0x0030
// wParam of a key message holds a virtual key, while WM_CHAR carries a character, so the two
// cannot be compared: 0x70 is VK_F1 here and 'p' there.
#define WM_KEYDOWN 0x0100 // 256
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
// TranslateMessage derives WM_SYSCHAR from this one and WM_CHAR from WM_KEYDOWN, provided the key
// carries a character.
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSCHAR 0x0106
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_NCDESTROY 0x0082
#define WM_GETDLGCODE 0x0087
#define WM_TIMER 0x0113
// Control messages count up from here and get their meaning from the window that receives them:
// BM_GETCHECK and DM_GETDEFID are both 0x0400. RegisterWindowMessage numbers start far above, at
// 0xC000.
#define WM_USER 0x0400

// Mouse key flags in wParam of the mouse messages.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008

// WM_SIZE kinds.
#define SIZE_RESTORED 0
#define SIZE_MINIMIZED 1
#define SIZE_MAXIMIZED 2

// System commands.
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
// The low four bits of the system commands are zero. DefWindowProc masks wParam with 0xFFF0 before
// it compares, so 0xF063 still counts as SC_CLOSE.
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120

// Show commands.
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWNA 8
#define SW_RESTORE 9

// Window styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Two bits, WS_BORDER and WS_DLGFRAME together. A test for a caption must compare the masked value
// with WS_CAPTION, since a plain border alone already gives a nonzero result.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_VSCROLL 0x00200000L
#define WS_HSCROLL 0x00100000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
// The same bit as WS_GROUP, and WS_MAXIMIZEBOX below is the same bit as WS_TABSTOP. The window's
// kind decides the reading: group and tab stop belong to controls, the boxes to windows with a
// title bar.
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

// With an int of 32 bits this is 32768, a positive number, so a test for a negative coordinate
// does not find it.
#define CW_USEDEFAULT ((int)0x8000)

// Class styles; their sum for the program's classes is 8195.
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_BYTEALIGNWINDOW 0x2000

// Dialog styles.
#define DS_SETFONT 0x0040L
// The low 16 bits of a style belong to the window's class: 0x0080 is also ES_AUTOHSCROLL,
// SS_NOPREFIX and LBS_USETABSTOPS.
#define DS_MODALFRAME 0x0080L
#define DS_SYSMODAL 0x0002L
#define DS_ABSALIGN 0x0001L

// Button styles and notifications.
#define BS_PUSHBUTTON 0x00L
// Button kinds are numbers, not flags. BS_AUTOCHECKBOX (3) contains the bits of both
// BS_DEFPUSHBUTTON (1) and BS_CHECKBOX (2), so compare the whole kind instead of testing a bit.
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_GROUPBOX 0x07L
#define BS_AUTORADIOBUTTON 0x09L
#define BN_CLICKED 0
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BST_UNCHECKED 0
#define BST_CHECKED 1
// Notification codes repeat between control classes: 5 is also LBN_KILLFOCUS. Read a code together
// with the control that sent it.
#define BN_DOUBLECLICKED 5

// Edit styles and messages.
#define ES_LEFT 0x0000L
#define ES_UPPERCASE 0x0008L
#define ES_AUTOHSCROLL 0x0080L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_PASSWORD 0x0020L
#define ES_READONLY 0x0800L
#define EM_GETSEL (WM_USER + 40)
#define EM_SETSEL (WM_USER + 41)
#define EM_LIMITTEXT (WM_USER + 21)
#define EM_SETREADONLY (WM_USER + 31)
#define EN_SETFOCUS 0x0100
#define EN_KILLFOCUS 0x0200
#define EN_CHANGE 0x0300

// Static styles.
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_NOPREFIX 0x80L

// List box styles (notify, sort and multiple selection make 0x000B), messages, notifications.
#define LBS_NOTIFY 0x0001L
#define LBS_SORT 0x0002L
#define LBS_MULTIPLESEL 0x0008L
#define LBS_USETABSTOPS 0x0080L
// Comes to 0x00A00003: the two list box bits in the low half, scroll bar and border in the high
// half.
#define LBS_STANDARD (LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER)

#define LB_ADDSTRING (WM_USER + 101)
#define LB_INSERTSTRING (WM_USER + 102)
#define LB_DELETESTRING (WM_USER + 103)
#define LB_RESETCONTENT (WM_USER + 105)
#define LB_SETSEL (WM_USER + 106)
#define LB_SETCURSEL (WM_USER + 107)
#define LB_GETSEL (WM_USER + 108)
#define LB_GETCURSEL (WM_USER + 109)
#define LB_GETTEXT (WM_USER + 110)
#define LB_GETTEXTLEN (WM_USER + 111)
#define LB_GETCOUNT (WM_USER + 112)
#define LB_SELECTSTRING (WM_USER + 113)
#define LB_FINDSTRING (WM_USER + 116)
#define LB_GETSELCOUNT (WM_USER + 117)
#define LB_GETSELITEMS (WM_USER + 118)
#define LB_SETTABSTOPS (WM_USER + 119)
#define LB_SETTOPINDEX (WM_USER + 120)
#define LB_GETTOPINDEX (WM_USER + 121)
#define LB_FINDSTRINGEXACT (WM_USER + 122)
#define LB_GETITEMDATA (WM_USER + 123)
#define LB_SETITEMDATA (WM_USER + 124)
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define LBS_EXTENDEDSEL 0x0800L
// Item indexes start at 0, so a failed search must be told by comparing with LB_ERR, not by
// testing for zero.
#define LB_ERR (-1)
#define LB_ERRSPACE (-2)
#define LBN_ERRSPACE (-2)
#define LBN_SELCHANGE 1
#define LBN_DBLCLK 2
#define LBN_SETFOCUS 4
#define LBN_KILLFOCUS 5

// Dialog results and standard ids.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

// Dialog manager messages.
#define DM_GETDEFID (WM_USER + 0)
#define DM_SETDEFID (WM_USER + 1)
// In the Windows API this stands in the high word of the DM_GETDEFID answer, which tells a default
// button with id 0 from no default button.
#define DC_HASDEFID 0x534B

// Message box styles.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
// Icons are values of a four-bit field, not flags: MB_ICONEXCLAMATION (0x30) contains the bits of
// both MB_ICONHAND and MB_ICONQUESTION.
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_RETRYCANCEL 0x0005
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_DEFBUTTON2 0x0100
#define MB_APPLMODAL 0x0000
// The masks split a box type into its fields. For 0x0124, MB_TYPEMASK gives 4 (MB_YESNO),
// MB_ICONMASK gives 0x20 (MB_ICONQUESTION), and 0x0100 remains as MB_DEFBUTTON2.
#define MB_TYPEMASK 0x000F
#define MB_ICONMASK 0x00F0
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

// Virtual keys (F1 is 112).
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_F1 0x70
// F1 to F12 are consecutive, so function key n is VK_F1 + n - 1; F10 is 0x70 + 9 = 0x79.
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
// Letters and digits are their upper-case ASCII codes ('A' .. 'Z', '0' .. '9').

// Message-filter hook.
#define WH_MSGFILTER (-1)
#define MSGF_DIALOGBOX 0
#define MSGF_MESSAGEBOX 1
#define MSGF_MENU 2
#define MSGF_SCROLLBAR 5

// Window words.
#define GWW_ID (-12)
#define GWW_HINSTANCE (-6)

// Menu item flags.
#define MF_BYCOMMAND 0x0000
// MF_ENABLED, MF_STRING and MF_BYCOMMAND are all zero: each means that the opposing flags are
// absent, and a bit test for them never succeeds.
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_STRING 0x0000
#define MF_SEPARATOR 0x0800
#define MF_POPUP 0x0010
#define MF_BYPOSITION 0x0400
// In a menu table: the last item of its menu bar or popup.
#define MF_END 0x0080

// Help engine commands.
#define HELP_CONTEXT 0x0001
#define HELP_QUIT 0x0002
#define HELP_INDEX 0x0003
#define HELP_CONTENTS HELP_INDEX
#define HELP_HELPONHELP 0x0004

// Memory flags.
#define GMEM_MOVEABLE 0x0002
#define GMEM_ZEROINIT 0x0040
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
