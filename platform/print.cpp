// Printer device contexts and the document calls, over the targets of print_pdf.cpp,
// print_cups.cpp and recorddc.cpp.
#include "platform/print.h"
#include "platform/pdfjoin_internal.h"
#include "platform/print_internal.h"
#include "platform/recorddc.h"

#include <QDir>
#include <QFile>
#include <QPrinterInfo>

#include <sys/stat.h>

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

namespace {

// Used by PrintPdfOutputPath when the DEVMODE names no output file; empty means that nothing was
// set.
std::string defaultOutput;
// Cleared at the start of CreateDC, StartDoc, EndDoc and PrintJoinedDocument; the page calls and
// AbortDoc leave it as it is, so a reason survives them.
std::string lastError;

// Ignores case; a null on either side matches nothing, not even another null.
bool same(LPCSTR a, LPCSTR b) { return a && b && strcasecmp(a, b) == 0; }

// Lets the abort procedure decide; false once the job is abandoned.
bool keepGoing(HDC dc) {
    if (dc->aborted) return false;
    if (!dc->abortProc) return true;
    BOOL go = dc->abortProc(dc, 0);
    // The procedure is the caller's code and may have deleted the context, so dc is checked again
    // before anything in it is touched.
    if (!gdiValidDC(dc)) return false;
    dc->target->abortProcCalled();
    if (go) return true;
    if (dc->target->docOpen()) dc->target->abortDoc();
    // From here StartPage, EndPage and EndDoc answer SP_APPABORT and the procedure is not called
    // again, until StartDoc clears the flag.
    dc->aborted = true;
    return false;
}

// The validity test must come first, since the second one reads through dc.
bool validPrinter(HDC dc) { return gdiValidDC(dc) && dc->target->isPrinter(); }

} // namespace

// A known paper code wins over the dimensions. Any other code, DMPAPER_USER included, goes by
// width and length in tenths of a millimetre: 1480 by 2100 becomes 148 by 210 mm, which is A5.
// With no init, or a dimension that is not positive, the caller's none comes back. Orientation is
// not looked at here.
QPageSize printPageSize(const DEVMODE* init, const QPageSize& none) {
    if (init) {
        switch (init->dmPaperSize) {
        case DMPAPER_LETTER: return QPageSize(QPageSize::Letter);
        case DMPAPER_LEGAL: return QPageSize(QPageSize::Legal);
        case DMPAPER_A4: return QPageSize(QPageSize::A4);
        default: break;
        }
        // A named size when the dimensions are one (A5 stays "A5" for the queue's media).
        if (init->dmPaperWidth > 0 && init->dmPaperLength > 0)
            return QPageSize(QSizeF(init->dmPaperWidth / 10.0, init->dmPaperLength / 10.0),
                             QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    }
    return none;
}

namespace {

// The locale the paper is taken from, as the C library chooses it: LC_ALL, LC_PAPER, LANG.
std::string paperLocaleName() {
    for (const char* var : {"LC_ALL", "LC_PAPER", "LANG"}) {
        const char* v = std::getenv(var);
        // A variable that is set but empty counts as unset, and the next one is tried.
        if (v && *v) return v;
    }
    return "";
}

// Letter where the locale data of the C library says so, by the locale's territory, for a
// locale that is not installed.
bool letterTerritory(const std::string& name) {
    size_t us = name.find('_');
    if (us == std::string::npos) return false;
    // "es_MX.UTF-8" gives "MX". A name without an underscore has no territory and is never Letter.
    std::string territory = name.substr(us + 1, 2);
    for (const char* t :
         {"US", "CA", "PR", "MX", "BO", "CL", "CO", "CR", "GT", "NI", "PA", "SV", "VE", "PH"})
        if (territory == t) return true;
    return false;
}

} // namespace

QPageSize printLocalePaper() {
    std::string name = paperLocaleName();
    // A locale of no country (C, POSIX, none) keeps the paper this printer always had.
    if (name.empty() || name == "C" || name == "POSIX" || name.rfind("C.", 0) == 0)
        return QPageSize(QPageSize::Letter);
    if (locale_t loc = newlocale(LC_PAPER_MASK, name.c_str(), nullptr)) {
        // The paper's size in millimetres, as the locale's LC_PAPER gives it.
        auto height =
            static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_HEIGHT, loc)));
        // These two items are numbers carried in the returned pointer itself, not addresses of
        // text, hence the casts through intptr_t; reading through the pointer would crash.
        auto width =
            static_cast<int>(reinterpret_cast<intptr_t>(nl_langinfo_l(_NL_PAPER_WIDTH, loc)));
        freelocale(loc);
        if (width > 0 && height > 0)
            return QPageSize(QSizeF(width, height), QPageSize::Millimeter, QString(),
                             QPageSize::FuzzyMatch);
    }
    // Reached when the locale cannot be loaded or gives no usable size.
    return QPageSize(letterTerritory(name) ? QPageSize::Letter : QPageSize::A4);
}

// Matches the whole name, ignoring case and outer spaces, against both the key and the display
// name of each size; the first match wins. dm is written only on a match, so a FALSE leaves the
// caller's settings untouched.
BOOL PrintPaperFromName(LPCSTR name, DEVMODE* dm) {
    if (!name || !*name || !dm) return FALSE;
    QString want = QString::fromUtf8(name).trimmed();
    for (int id = 0; id <= QPageSize::LastPageSize; ++id) {
        auto pid = static_cast<QPageSize::PageSizeId>(id);
        if (pid == QPageSize::Custom) continue;
        if (QPageSize::key(pid).compare(want, Qt::CaseInsensitive) != 0 &&
            QPageSize::name(pid).compare(want, Qt::CaseInsensitive) != 0)
            continue;
        QSizeF mm = QPageSize::size(pid, QPageSize::Millimeter);
        // Sizes without a code of their own become DMPAPER_USER, which makes printPageSize go by
        // the dimensions set below. "a5" is stored as DMPAPER_USER, 1480 by 2100.
        dm->dmPaperSize = pid == QPageSize::Letter  ? DMPAPER_LETTER
                          : pid == QPageSize::Legal ? DMPAPER_LEGAL
                          : pid == QPageSize::A4    ? DMPAPER_A4
                                                    : DMPAPER_USER;
        dm->dmPaperWidth = static_cast<short>(std::lround(mm.width() * 10));
        dm->dmPaperLength = static_cast<short>(std::lround(mm.height() * 10));
        dm->dmOrientation = DMORIENT_PORTRAIT;
        // Fields marked earlier, such as copies or the output file, stay marked.
        dm->dmFields |= DM_PAPERSIZE | DM_PAPERWIDTH | DM_PAPERLENGTH | DM_ORIENTATION;
        return TRUE;
    }
    return FALSE;
}

int PrintDefaultPaper(LPSTR buf, int size) {
    QPageSize paper = printLocalePaper();
    QByteArray name =
        (paper.id() == QPageSize::Custom ? paper.name() : QPageSize::key(paper.id())).toUtf8();
    if (!buf || size <= 0) return static_cast<int>(name.size());
    int n = std::snprintf(buf, static_cast<size_t>(size), "%s", name.constData());
    // With a buffer that is too small the result is the length actually stored: "Letter" in a
    // buffer of 4 leaves "Let" and returns 3. Only a call without a buffer tells the full length.
    return n < size ? n : size - 1;
}

int printResolution(const DEVMODE* init, int def) {
    if (init && init->dmPrintQuality > 0) return init->dmPrintQuality;
    return def;
}

void printApplyUmask(const QString& path) {
    // The mask can only be read by setting another, so it is put back at once. With a mask of 022
    // the file gets mode 0644.
    mode_t mask = umask(0);
    umask(mask);
    chmod(QFile::encodeName(path).constData(), 0666 & ~mask);
}

// The driver name alone chooses the kind of context, whatever its case. The device matters only to
// the recording and CUPS targets, the port only to the recording one.
HDC CreateDC(LPCSTR driver, LPCSTR device, LPCSTR port, const DEVMODE* init) {
    lastError.clear();
    if (!driver) return nullptr;
    if (same(driver, "DISPLAY")) return gdiCreateScreenInfoDC();
    if (same(driver, PDF_PRINTER_DRIVER)) return gdiCreateDC(makePdfTarget(init));
    if (same(driver, RECORD_DRIVER)) return gdiCreateDC(makeRecordTarget(device, port));
    if (same(driver, CUPS_PRINTER_DRIVER)) {
        auto target = makeCupsTarget(device, init);
        return target ? gdiCreateDC(std::move(target)) : nullptr;
    }
    return nullptr;
}

int SetAbortProc(HDC dc, ABORTPROC_T proc) {
    if (!validPrinter(dc)) return SP_ERROR;
    int r = dc->target->abortProcAccepted();
    // A target may refuse the procedure; its negative code is passed on and the procedure set
    // before stays in place.
    if (r < 0) return r;
    dc->abortProc = proc;
    return 1;
}

void printSetError(const std::string& reason) { lastError = reason; }

int PrintLastError(LPSTR buf, int size) {
    if (!buf || size <= 0) return static_cast<int>(lastError.size());
    int n = std::snprintf(buf, static_cast<size_t>(size), "%s", lastError.c_str());
    return n < size ? n : size - 1;
}

int StartDoc(HDC dc, const DOCINFO* info) {
    lastError.clear();
    if (!validPrinter(dc) || dc->target->docOpen()) return SP_ERROR;
    // Lets a context be used again after an abandoned job.
    dc->aborted = false;
    return dc->target->startDoc(info ? info->lpszDocName : nullptr,
                                info ? info->lpszOutput : nullptr);
}

int StartPage(HDC dc) {
    if (!validPrinter(dc)) return SP_ERROR;
    if (!keepGoing(dc)) return SP_APPABORT;
    // What was remembered from the page before is dropped ahead of the new page.
    dc->appliedFont = nullptr;
    dc->appliedTextColor = 0xFFFFFFFF;
    return dc->target->startPage();
}

int EndPage(HDC dc) {
    if (!validPrinter(dc)) return SP_ERROR;
    if (dc->aborted) return SP_APPABORT;
    gdiPlainTransform(dc);
    // The page is finished before the procedure is asked, and its result is kept in r because dc
    // may be gone afterwards. An abandoned job takes precedence over r.
    int r = dc->target->endPage();
    if (!keepGoing(dc)) return SP_APPABORT;
    return r;
}

int EndDoc(HDC dc) {
    lastError.clear();
    if (!validPrinter(dc)) return SP_ERROR;
    if (dc->aborted) return SP_APPABORT;
    return dc->target->endDoc();
}

int PrintJoinedDocument(HDC dc, const DOCINFO* info, const char* const* parts, int count,
                        int copies, BOOL collate, int leadPages) {
    lastError.clear();
    if (!validPrinter(dc) || dc->target->docOpen() || !parts || count < 1 || leadPages < 0)
        return SP_ERROR;
    PdfJoinRequest request;
    // Copies the path texts, so the caller's array is needed only during this call. The number of
    // copies is passed on unchecked.
    request.parts.assign(parts, parts + count);
    request.copies = copies;
    request.collate = collate != FALSE;
    request.leadPages = leadPages;
    return dc->target->placeDocument(info ? info->lpszDocName : nullptr,
                                     info ? info->lpszOutput : nullptr, request);
}

int AbortDoc(HDC dc) {
    if (!validPrinter(dc)) return SP_ERROR;
    dc->aborted = true;
    // With no document open this still succeeds, and the flag set above stops further page calls
    // until the next StartDoc.
    return dc->target->docOpen() ? dc->target->abortDoc() : 1;
}

HGLOBAL PrintMakeDevNames(LPCSTR driver, LPCSTR device, LPCSTR port, BOOL isDefault) {
    const char* names[3] = {driver ? driver : "", device ? device : "", port ? port : ""};
    size_t total = sizeof(DEVNAMES);
    for (const char* n : names)
        total += std::strlen(n) + 1;
    // The offsets are 16-bit WORDs, so a larger block could not be addressed by them.
    if (total > 0xFFFF) return nullptr;
    HGLOBAL h = GlobalAlloc(GHND, static_cast<DWORD>(total));
    auto* base = static_cast<char*>(GlobalLock(h));
    if (!base) {
        GlobalFree(h);
        return nullptr;
    }
    auto* dn = reinterpret_cast<DEVNAMES*>(base);
    WORD offsets[3];
    size_t at = sizeof(DEVNAMES);
    // The texts follow the header back to back, each with its terminating zero. With an 8-byte
    // header, "CUPS", "Lab" and "CUPS:" land at 8, 13 and 17, and the block takes 23 bytes.
    for (int i = 0; i < 3; ++i) {
        offsets[i] = static_cast<WORD>(at);
        std::memcpy(base + at, names[i], std::strlen(names[i]) + 1);
        at += std::strlen(names[i]) + 1;
    }
    dn->wDriverOffset = offsets[0];
    dn->wDeviceOffset = offsets[1];
    dn->wOutputOffset = offsets[2];
    dn->wDefault = isDefault ? DN_DEFAULTPRN : 0;
    // The caller receives the handle unlocked and has to free it.
    GlobalUnlock(h);
    return h;
}

void PrintSetDefaultOutput(LPCSTR path) { defaultOutput = path ? path : ""; }

// The settings' own file comes first, then the default output, then the document name in the home
// folder, with "labels" standing in for a missing name. The settings' field is read with a bound,
// as a full one may lack its terminating zero.
int PrintPdfOutputPath(const DEVMODE* init, LPCSTR docName, LPSTR buf, int size) {
    std::string path;
    if (init && init->dmOutputFile[0])
        path.assign(init->dmOutputFile, strnlen(init->dmOutputFile, CCHOUTPUTFILE));
    else if (!defaultOutput.empty())
        path = defaultOutput;
    else
        path = QDir::homePath().toStdString() + "/" + (docName && *docName ? docName : "labels") +
               ".pdf";
    if (!buf || size <= 0) return static_cast<int>(path.size());
    int n = std::snprintf(buf, static_cast<size_t>(size), "%s", path.c_str());
    return n < size ? n : size - 1;
}

int PrintListPrinters(char (*entries)[128], int max) {
    int count = 0;
    auto add = [&](const std::string& e) {
        if (entries && count < max) std::snprintf(entries[count], 128, "%s", e.c_str());
        // Counts entries that did not fit as well, so the result can exceed max; a caller must not
        // read past the smaller of the two. Null entries only count. An entry longer than 127
        // characters is cut.
        ++count;
    };
    add(std::string(PDF_PRINTER_DEVICE) + "," + PDF_PRINTER_DRIVER + "," + PDF_PRINTER_PORT);
    for (const QString& q : QPrinterInfo::availablePrinterNames())
        add(q.toStdString() + "," + CUPS_PRINTER_DRIVER + "," + CUPS_PRINTER_PORT);
    return count;
}
