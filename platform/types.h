// Basic types and handles of the platform layer. The application sees handles as opaque
// pointers; only platform/ knows what stands behind them.
#pragma once

#include <cstddef>
#include <cstdint>

typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef DWORD COLORREF;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif
#ifndef NULL
#define NULL nullptr
#endif

// Opaque objects, defined inside platform/.
struct WindowObject;
struct DeviceContext;
struct GdiObject;
struct InstanceObject;
struct MenuObject;
struct ResourceObject;
struct HookObject;
struct GlobalBlock;

typedef WindowObject* HWND;
typedef DeviceContext* HDC;
typedef GdiObject* HGDIOBJ;
typedef GdiObject* HPEN;
typedef GdiObject* HBRUSH;
typedef GdiObject* HFONT;
typedef GdiObject* HBITMAP;
typedef InstanceObject* HINSTANCE;
typedef MenuObject* HMENU;
typedef ResourceObject* HICON;
typedef ResourceObject* HCURSOR;
typedef ResourceObject* HACCEL;
typedef ResourceObject* HRSRC;
typedef HookObject* HHOOK;
typedef GlobalBlock* HGLOBAL;

typedef LRESULT (*WNDPROC_T)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC_T)(HWND, UINT, WPARAM, LPARAM);
typedef LRESULT (*HOOKPROC_T)(int, WPARAM, LPARAM);
typedef BOOL (*ABORTPROC_T)(HDC, int);
typedef UINT (*OFNHOOKPROC_T)(HWND, UINT, WPARAM, LPARAM);

// A procedure instance: any of the procedure kinds above, as one pointer.
typedef void (*FARPROC)();

struct POINT {
    int x;
    int y;
};

struct RECT {
    int left;
    int top;
    int right;
    int bottom;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

#define LOWORD(l) ((WORD)((DWORD)(l)&0xffff))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xffff))
#define MAKELONG(lo, hi) ((LONG)(((WORD)(lo)) | (((DWORD)((WORD)(hi))) << 16)))
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)((WORD)(i)))
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | (((WORD)((BYTE)(g))) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

#define LF_FACESIZE 32

struct LOGFONT {
    int lfHeight;
    int lfWidth;
    int lfEscapement;
    int lfOrientation;
    int lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
    // This platform's own: above 0, the character height in tenths of a point on whatever
    // device the font is used, in place of lfHeight (which then only tells the size in whole
    // device units, for code that reads it).
    int lfPointTenths;
};

struct TEXTMETRIC {
    int tmHeight;
    int tmAscent;
    int tmDescent;
    int tmInternalLeading;
    int tmExternalLeading;
    int tmAveCharWidth;
    int tmMaxCharWidth;
    int tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int tmOverhang;
    int tmDigitizedAspectX;
    int tmDigitizedAspectY;
};
