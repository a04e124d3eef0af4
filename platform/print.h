// Printing service: printer device contexts and the print document. Two kinds of printer: every
// CUPS queue (driver "CUPS") and the built-in PDF printer (driver "MARDEXPDF"). The origin of a
// printer context is the top left of the printable area; the PDF printer's whole page prints.
#pragma once

#include "platform/gdi.h"
#include "platform/globalmem.h"

// Driver names of the printers this platform offers.
#define PDF_PRINTER_DRIVER "MARDEXPDF"
#define PDF_PRINTER_DEVICE "PDF"
#define PDF_PRINTER_PORT "FILE:"
#define CUPS_PRINTER_DRIVER "CUPS"
#define CUPS_PRINTER_PORT "CUPS:"

#define CCHDEVICENAME 64
#define CCHOUTPUTFILE 260

// Paper sizes; any other size is given by dmPaperWidth and dmPaperLength.
#define DMPAPER_USER 0
#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_A4 9

#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2

// Fields of a DEVMODE that hold a value.
#define DM_ORIENTATION 0x0001
#define DM_PAPERSIZE 0x0002
#define DM_PAPERLENGTH 0x0004
#define DM_PAPERWIDTH 0x0008
#define DM_COPIES 0x0100
#define DM_PRINTQUALITY 0x0400
#define DM_YRESOLUTION 0x2000
#define DM_OUTPUTFILE 0x80000

// The initial settings of a printer, as the Print and Printer Setup dialogs keep them.
struct DEVMODE {
    char dmDeviceName[CCHDEVICENAME];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    short dmOrientation;
    short dmPaperSize;
    short dmPaperLength; // tenths of a millimetre
    short dmPaperWidth;
    short dmScale;
    short dmCopies;
    short dmDefaultSource;
    short dmPrintQuality; // dots per inch across
    short dmColor;
    short dmDuplex;
    short dmYResolution; // dots per inch down
    short dmTTOption;
    char dmOutputFile[CCHOUTPUTFILE]; // the PDF printer's output file; empty for the default
};

// The names of a printer: each offset counts from the start of the block to a zero-terminated
// text that follows the header.
struct DEVNAMES {
    WORD wDriverOffset;
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};
#define DN_DEFAULTPRN 0x0001

// A new DEVNAMES block holding the three names, or null.
HGLOBAL PrintMakeDevNames(LPCSTR driver, LPCSTR device, LPCSTR port, BOOL isDefault);

struct DOCINFO {
    int cbSize;
    LPCSTR lpszDocName;
    LPCSTR lpszOutput; // a file to print into instead of the printer; null for the printer
};

// Results of the document calls.
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)

// A context on the named printer with the given initial settings (may be null), or null when
// there is no such printer. "DISPLAY" gives a context on the screen for measuring.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE* init);
// The procedure called while the job is spooled, at every StartPage and EndPage; when it
// answers 0 the job is abandoned and nothing of it is delivered.
int SetAbortProc(HDC dc, ABORTPROC_T proc);
int StartDoc(HDC dc, const DOCINFO* info);
int StartPage(HDC dc);
int EndPage(HDC dc);
// Delivers the document: the PDF file takes its name, or the job goes to the CUPS queue.
int EndDoc(HDC dc);
// Abandons the document: no file is left, no job reaches the queue.
int AbortDoc(HDC dc);
// In place of StartDoc ... EndDoc: delivers one document made of the pages of finished PDF
// files printed for this printer (the parts of one job, in order), whole or not at all. With
// copies > 1 and collate, each part holds its pages copy after copy, and the document takes
// every part's first copy, then every part's second, ... The first leadPages pages of every
// part are left out (a part may begin with a page that only gives its fonts their glyphs, so
// that every part's fonts are alike and the document holds each font once).
int PrintJoinedDocument(HDC dc, const DOCINFO* info, const char* const* parts, int count,
                        int copies, BOOL collate, int leadPages);

// The PDF printer's output file when its settings name none (the command line's --output).
// Null or empty: the document name with ".pdf" in the home folder.
void PrintSetDefaultOutput(LPCSTR path);
// The file the PDF printer writes for docName with the settings init (may be null). Returns
// the length of the whole path; with a null buf (or size 0) only that.
int PrintPdfOutputPath(const DEVMODE* init, LPCSTR docName, LPSTR buf, int size);
// Whether the system names a default printer: the "device" entry of win.ini's [windows], or
// the CUPS default queue. Without one the default entry is the built-in PDF printer.
BOOL PrintHaveDefaultPrinter();
// Why the last CreateDC, StartDoc or EndDoc failed, with the system's reason ("cannot write FILE:
// No space left on device"); empty after one that succeeded. Returns the length of the text.
int PrintLastError(LPSTR buf, int size);

// Puts the paper called name ("Letter", "A4", "a5", or any other name or key of the page sizes
// the platform knows) into dm; FALSE when no paper has that name.
BOOL PrintPaperFromName(LPCSTR name, DEVMODE* dm);

// The name of the paper the PDF printer prints on when its settings name none: the paper of
// the user's locale (LC_PAPER), "A4" or "Letter". Returns the length of the name.
int PrintDefaultPaper(LPSTR buf, int size);

// Printers that can be chosen: the PDF printer first, then every CUPS queue. Each entry is
// "device,driver,port". Returns the count; fills at most max entries of size bytes each.
int PrintListPrinters(char (*entries)[128], int max);
