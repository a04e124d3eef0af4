// Drawing service: device contexts, pens, brushes, fonts and bitmaps. A device context draws
// on a window, a memory bitmap, a printer or a recording device; paint code does not know which.
#pragma once

#include "platform/types.h"

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16

// Pen styles.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// Font weights.
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

// Character sets and pitch of a LOGFONT (kept, not acted on).
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// Raster operations of BitBlt.
#define SRCCOPY 0x00CC0020
#define SRCPAINT 0x00EE0086
#define SRCAND 0x008800C6
#define SRCINVERT 0x00660046
#define NOTSRCCOPY 0x00330008
#define PATCOPY 0x00F00021
#define BLACKNESS 0x00000042
#define WHITENESS 0x00FF0062

// GetDeviceCaps indices.
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define RASTERCAPS 38
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113

// TECHNOLOGY values.
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_METAFILE 5

// RASTERCAPS bits.
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002

// GetObject results.
struct BITMAP {
    int bmType;
    int bmWidth;
    int bmHeight;
    int bmWidthBytes;
    BYTE bmPlanes;
    BYTE bmBitsPixel;
    void* bmBits;
};

struct LOGPEN {
    UINT lopnStyle;
    POINT lopnWidth;
    COLORREF lopnColor;
};

#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL

struct LOGBRUSH {
    UINT lbStyle;
    COLORREF lbColor;
    int lbHatch;
};

// Objects.
HGDIOBJ GetStockObject(int index);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
// lfHeight below 0 asks for that character height in device units, above 0 for that cell
// height (character height and internal leading), 0 for the default size of 12 points.
HFONT CreateFontIndirect(const LOGFONT* font);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// Selects obj into dc and returns the object of its kind selected before (null on failure).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
// Releases the object. One still selected into a device context is released when it is
// taken out of the last one. Stock objects are never released.
BOOL DeleteObject(HGDIOBJ obj);
// Copies the object's description (BITMAP, LOGFONT, LOGPEN or LOGBRUSH) into buffer; returns
// the bytes copied, 0 on failure. A null buffer gives the size needed.
int GetObject(HGDIOBJ obj, int size, void* buffer);

// Device contexts.
// A memory context whose surface is the bitmap selected into it (1 x 1 until one is).
HDC CreateCompatibleDC(HDC dc);
// Releases any context: memory, information, printer or recording. A printer context with a
// document still open abandons it.
BOOL DeleteDC(HDC dc);
int GetDeviceCaps(HDC dc, int index);

// Attributes.
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF color);
COLORREF GetBkColor(HDC dc);
COLORREF SetTextColor(HDC dc, COLORREF color);
COLORREF GetTextColor(HDC dc);

// Drawing. Rectangle outlines with the pen and fills with the brush, from (left, top) up to
// but not including (right, bottom).
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
// Moves the current position; returns the previous one, x in the low word, y in the high word.
DWORD MoveTo(HDC dc, int x, int y);
BOOL LineTo(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop);
BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcWidth, int srcHeight, DWORD rop);

// Text. TextOut puts the top left of the text at (x, y) in the selected font. Texts are UTF-8;
// count is in bytes, -1 for a zero-terminated text.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
// TextOut with the place of every character given: dx[i] is the distance from the origin of
// character i to that of character i + 1 (count is in bytes, dx has one entry per character).
// On a printer a run that lies wholly inside the clip is one text of the document; otherwise,
// and with options or a rectangle (not supported: FALSE), each character is drawn as TextOut
// draws it.
BOOL ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                const int* dx);
BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics);
// Width of the text in the low word, height in the high word.
DWORD GetTextExtent(HDC dc, LPCSTR text, int count);
// A width the text surely does not exceed in the selected font, found without shaping it, or
// -1 when none is known that cheaply (an addition: it tells most texts that fit a room from
// the few that need GetTextExtent).
int TextWidthBound(HDC dc, LPCSTR text, int count);
// Clipping: IntersectClipRect narrows the clip area of dc to its intersection with the
// rectangle (right and bottom excluded); SelectClipRgn with no region lifts the clip. Both
// return NULLREGION, SIMPLEREGION, or RGN_ERROR for a bad context. Under a clip, TextOut leaves
// out the characters that do not lie wholly inside the clip (a text whose line is cut by the
// top or bottom edge altogether), so that no part of a letter shows past the edge and the
// document holds no text that cannot be seen.
#define RGN_ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
typedef struct ClipRegion* HRGN; // no regions are made; only the null one is passed
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
int SelectClipRgn(HDC dc, HRGN region);
// The face name of the selected font; returns its length.
int GetTextFace(HDC dc, int size, LPSTR face);
