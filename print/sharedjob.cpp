// A long job from an address file shared among processes: each draws a range of pages, this one
// fills them all, and the parts are delivered as one document.
#include "print/jobparts.h"

#include "platform/commdlg_file.h"
#include "platform/commdlg_print.h"
#include "platform/print.h"
#include "platform/profilelock.h"
#include "platform/window.h"
#include "print/calibration.h"
#include "print/jobsplit.h"
#include "print/postal.h"
#include "print/printer.h"
#include "common/int16.h"
#include "common/safetext.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

namespace {

// The pages of a job from an address file: one page per fill of the cells, the first one from
// the start label on.
long jobPages(long entries) {
    int cells = std::min<int>(currentLayout.cellCount, CELL_TABLE_SIZE);
    if (cells < 1 || entries < 1) return 0;
    long room = cells - std::clamp<int>(startLabelIndex, 0, cells - 1);
    return entries <= room ? 1 : 1 + (entries - room + cells - 1) / cells;
}

} // namespace

int sharedWorkers(long entries) {
    if (printWorkers < 2 || !addressFileOpen || multiLabelMode != 1 || replicateMode) return 1;
    const long pagesPerWorker = 20;
    long pages = jobPages(entries);
    return static_cast<int>(std::min<long>(printWorkers, pages / pagesPerWorker));
}

namespace {

// What a worker counted of the labels it drew (those without a bar code, the places whose
// labels reach into the printer's margin, those with lines cut and the first of their names),
// for the job: one line each.
bool writeTally(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    // The labels that reach into the printer's margin: one mark for each place on the sheet.
    std::string reach;
    for (const auto& side : marginReach.label)
        for (bool b : side)
            reach += b ? '1' : '0';
    bool ok =
        std::fprintf(f, "%s\n%s\n%ld\n", barCodeTallyText().c_str(), reach.c_str(), labelsCut) > 0;
    for (const std::string& name : labelsCutNames)
        ok = ok && std::fprintf(f, "%s\n", name.c_str()) > 0;
    return std::fclose(f) == 0 && ok;
}

// Adds a worker's counts to the job's, its names after those of the workers before it.
bool readTally(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return false;
    char line[1024] = {};
    bool ok = std::fgets(line, sizeof line, f) != nullptr;
    if (ok) addBarCodeTally(line);
    ok = ok && std::fgets(line, sizeof line, f) != nullptr;
    for (size_t i = 0; ok && i < 4 * CELL_TABLE_SIZE && line[i] >= '0'; ++i)
        if (line[i] == '1')
            marginReach.label[i / CELL_TABLE_SIZE][i % CELL_TABLE_SIZE] = marginReach.any = true;
    ok = ok && std::fgets(line, sizeof line, f) != nullptr;
    if (ok) labelsCut += std::atol(line);
    while (ok && std::fgets(line, sizeof line, f)) {
        std::string name(line);
        if (!name.empty() && name.back() == '\n') name.pop_back();
        if (labelsCutNames.size() < cutNamesShown) labelsCutNames.push_back(name);
    }
    std::fclose(f);
    return ok;
}

// Every character the job can draw, each once, in the order of their code points: those of the
// list's entries, of the serial number (its prefix, its digits and sign) and of its filler.
std::vector<std::string> jobCharacters(HWND owner) {
    std::vector<bool> seen(0x110000);
    auto add = [&seen](const char* s, size_t n) {
        for (size_t i = 0; i < n;) {
            auto b = static_cast<unsigned char>(s[i]);
            size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (i + len > n) break;
            char32_t c = len == 1 ? b : b & (0x7F >> len);
            for (size_t k = 1; k < len; ++k)
                c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            if (c >= 0x20 && c < seen.size()) seen[c] = true;
            i += len;
        }
    };
    HWND list = GetDlgItem(owner, IDC_ADDRESS_LIST);
    LRESULT count = list ? SendMessage(list, LB_GETCOUNT, 0, 0) : 0;
    std::vector<char> text;
    for (LRESULT i = 0; i < count; ++i) {
        LRESULT len = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
        if (len < 0) continue;
        text.resize(static_cast<size_t>(len) + 1);
        if (SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i),
                        reinterpret_cast<LPARAM>(text.data())) != LB_ERR)
            add(text.data(), static_cast<size_t>(len));
    }
    const std::string serial = std::string(serialPrefix.c_str()) + "-0123456789";
    add(serial.data(), serial.size());
    add(serialFillChar.c_str(), serialFillChar.length());
    std::vector<std::string> out;
    for (char32_t c = 0; c < seen.size(); ++c) {
        if (!seen[c]) continue;
        char u[4];
        size_t n = 0;
        if (c < 0x80) {
            u[n++] = static_cast<char>(c);
        } else if (c < 0x800) {
            u[n++] = static_cast<char>(0xC0 | (c >> 6));
            u[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            u[n++] = static_cast<char>(0xE0 | (c >> 12));
            u[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            u[n++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            u[n++] = static_cast<char>(0xF0 | (c >> 18));
            u[n++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            u[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            u[n++] = static_cast<char>(0x80 | (c & 0x3F));
        }
        out.emplace_back(u, n);
    }
    return out;
}

// A part's first page, left out of the document: every character of the job drawn once in the
// job's font. A PDF gives the glyphs of each font their codes in the order they are first drawn,
// so each part would hold its own numbering of the font and the document one font per part
// (which a printer's filters treat as different fonts: ghostscript makes each a font of bitmaps
// cut where the glyph is first used, and the same letter comes out unlike on another part's
// pages). Drawn first in every part, the characters number the glyphs alike in all of them, and
// the joined document holds the font once, as one process's document does.
bool drawGlyphsPage(HDC dc, const std::vector<std::string>& characters) {
    if (StartPage(dc) <= 0) return false;
    SelectClipRgn(dc, nullptr);
    for (const std::string& c : characters)
        TextOut(dc, 0, 0, c.data(), static_cast<int>(c.size()));
    return EndPage(dc) > 0;
}

} // namespace

bool printShared(PrintJob& job, long count, int copies, bool collate, int workers) {
    long pages = jobPages(count);
    const std::string output = job.pdfPath;
    void (*pageFilled)(long, int) = addressPageFilled;
    addressPageFilled = nullptr;
    JobSplit split;
    const std::vector<std::string> characters = jobCharacters(job.owner);
    bool started =
        startWorkers(split, pages, workers, [&](long first, long end, const std::string& part) {
            drawFrom = first;
            drawTo = end;
            job.pdfPath = part;
            return beginDocument(job) && drawGlyphsPage(job.dc, characters) &&
                   printPages(job, count, copies, collate) &&
                   endDocument(job) && !abortFlag && writeTally(part + ".tally");
        });
    if (!started) {
        addressPageFilled = pageFilled;
        return beginDocument(job) && printPages(job, count, copies, collate) && endDocument(job);
    }
    drawFrom = drawTo = LONG_MAX;
    bool filled = printPages(job, count, copies, collate);
    drawFrom = 0;
    drawTo = LONG_MAX;
    addressPageFilled = pageFilled;
    bool printed = finishWorkers(
        split, [] { return abortFlag != 0; },
        [](long done, long all) {
            if (sharedJobProgress) sharedJobProgress(done, all);
        });
    bool ok = filled && printed && !abortFlag;
    // What the workers counted of their labels is the job's.
    for (const std::string& part : split.parts)
        if (ok && !readTally(part + ".tally"))
            ok = failStep(job, job.owner, printerText(IDS_ENDDOC_FAILED));
    if (ok) {
        std::vector<const char*> parts;
        for (const std::string& p : split.parts)
            parts.push_back(p.c_str());
        std::string title = documentTitle();
        DOCINFO info{10, title.c_str(), output.empty() ? nullptr : output.c_str()};
        if (PrintJoinedDocument(job.dc, &info, parts.data(), static_cast<int>(parts.size()), copies,
                                collate ? TRUE : FALSE, 1) < 0) {
            job.documentError = true;
            ok = failStep(job, job.owner, printerText(IDS_ENDDOC_FAILED));
        }
    } else if (filled && !abortFlag) {
        ok = failStep(job, job.owner, printerText(IDS_WORKER_STOPPED));
    }
    removeParts(split);
    return ok;
}
