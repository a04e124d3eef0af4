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
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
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
    // A shared job costs some hundredths of a second of its own (the workers' start, the pages
    // before each range filled again, the join): below about 60 pages a worker (a page takes a
    // millisecond) it would be slower than one process, on two cores as on fifteen.
    const long pagesPerWorker = 60;
    long pages = jobPages(entries);
    return static_cast<int>(std::clamp<long>(pages / pagesPerWorker, 1, printWorkers));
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

// Every character the job can draw and every run of two and of three characters within a line
// (a font may draw those as one glyph, a ligature, or each character in a form of its own), each
// once and always in the same order: those of the list's entries, of the serial number (its
// prefix, its digits and sign) and of its filler.
std::vector<std::string> jobTexts(HWND owner) {
    // A run of one to three code points is a key of 21 bits for each (the first the highest);
    // runs of ASCII alone are marked in a table of 7 bits for each. Every code point drawn is
    // at least U+0020, so no two runs share a key.
    std::vector<uint8_t> ascii(1u << 21);
    std::unordered_set<uint64_t> other;
    auto add = [&](const char* s, size_t n) {
        uint64_t run = 0;           // the line's last three code points
        uint32_t runA = 0;          // the same in 7 bits each
        int have = 0, asciiAge = 0; // how many there are; how many of the last are ASCII
        for (size_t i = 0; i < n;) {
            auto b = static_cast<unsigned char>(s[i]);
            if (b >= 0x20 && b < 0x80) {
                // ASCII: the common case, marked in the table alone while the run is ASCII.
                ++i;
                run = ((run << 21) | b) & ((uint64_t(1) << 63) - 1);
                runA = ((runA << 7) | b) & 0x1FFFFF;
                have += have < 3;
                ++asciiAge;
                if (asciiAge >= have) {
                    ascii[b] = 1;
                    if (have >= 2) ascii[runA & 0x3FFF] = 1;
                    if (have == 3) ascii[runA] = 1;
                    continue;
                }
                for (int l = 1; l <= have; ++l) {
                    if (asciiAge >= l)
                        ascii[runA & ((1u << (7 * l)) - 1)] = 1;
                    else
                        other.insert(run & ((uint64_t(1) << (21 * l)) - 1));
                }
                continue;
            }
            uint32_t c = b;
            size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            if (i + len > n) break;
            if (len > 1) {
                c = b & (0x7Fu >> len);
                for (size_t k = 1; k < len; ++k)
                    c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
            }
            i += len;
            if (c < 0x20 || c > 0x10FFFF || (len == 1 && b >= 0x80)) {
                run = runA = 0;
                have = asciiAge = 0;
                continue;
            }
            run = ((run << 21) | c) & ((uint64_t(1) << 63) - 1);
            runA = ((runA << 7) | (c & 0x7F)) & 0x1FFFFF;
            have += have < 3;
            asciiAge = 0;
            for (int l = 1; l <= have; ++l)
                other.insert(run & ((uint64_t(1) << (21 * l)) - 1));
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
    // The serial number: its prefix, then any digits and a sign.
    const std::string digits = "-0123456789";
    for (char d : digits)
        for (char e : digits) {
            std::string serial = std::string(serialPrefix.c_str()) + d + e;
            add(serial.data(), serial.size());
            for (char f : digits) {
                const char three[3] = {d, e, f};
                add(three, 3);
            }
        }
    add(serialFillChar.c_str(), serialFillChar.length());
    std::vector<uint64_t> keys(other.begin(), other.end());
    for (uint32_t k = 1; k < ascii.size(); ++k)
        if (ascii[k])
            keys.push_back((uint64_t(k >> 14) << 42) | (uint64_t((k >> 7) & 0x7F) << 21) |
                           (k & 0x7F));
    // Single characters first, then runs of two, then of three; each in the order of its key.
    auto length = [](uint64_t k) { return k >> 42 ? 3 : k >> 21 ? 2 : 1; };
    std::sort(keys.begin(), keys.end(), [&](uint64_t x, uint64_t y) {
        return length(x) != length(y) ? length(x) < length(y) : x < y;
    });
    std::vector<std::string> out;
    out.reserve(keys.size());
    for (uint64_t k : keys) {
        std::string run;
        for (int shift : {42, 21, 0}) {
            auto c = static_cast<char32_t>((k >> shift) & 0x1FFFFF);
            if (!c) continue;
            if (c < 0x80) {
                run += static_cast<char>(c);
            } else if (c < 0x800) {
                run += static_cast<char>(0xC0 | (c >> 6));
                run += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                run += static_cast<char>(0xE0 | (c >> 12));
                run += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                run += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                run += static_cast<char>(0xF0 | (c >> 18));
                run += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                run += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                run += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        out.push_back(std::move(run));
    }
    return out;
}

// The texts of the parts' first pages, made by the job while its workers fill the pages before
// their ranges and handed to them in memory they share with it (a worker waits for them only
// when it comes to its first page to draw).
struct TextsHandover {
    std::atomic<int> state; // pending, ready, or none (too many to hand over)
    size_t size;            // the texts' bytes after this header, each ended by a zero
};
enum { textsPending, textsReady, textsNone };
constexpr size_t handoverRoom = size_t(64) << 20;
TextsHandover* handover = nullptr;

bool openHandover() {
    void* m = mmap(nullptr, handoverRoom, PROT_READ | PROT_WRITE,
                   MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m == MAP_FAILED) return false;
    handover = new (m) TextsHandover{{textsPending}, 0};
    return true;
}

void closeHandover() {
    if (handover) munmap(handover, handoverRoom);
    handover = nullptr;
}

void handTextsOver(const std::vector<std::string>& texts) {
    char* at = reinterpret_cast<char*>(handover + 1);
    const size_t room = handoverRoom - sizeof(TextsHandover);
    size_t size = 0;
    for (const std::string& t : texts) {
        if (size + t.size() + 1 > room) {
            handover->state.store(textsNone, std::memory_order_release);
            return;
        }
        std::memcpy(at + size, t.data(), t.size());
        at[size + t.size()] = 0;
        size += t.size() + 1;
    }
    handover->size = size;
    handover->state.store(textsReady, std::memory_order_release);
}

// A part's first page, left out of the document: every character of the job, and every run of
// two and three, drawn once in the job's font. A PDF gives the glyphs of each font their codes
// in the order they are first drawn, so each part would hold its own numbering of the font and
// the document one font per part (which a printer's filters treat as different fonts:
// ghostscript makes each a font of bitmaps cut where the glyph is first used, and the same
// letter comes out unlike on another part's pages). Drawn first in every part, the texts number
// the glyphs alike in all of them, and the joined document holds the font once, as one
// process's document does. Without the texts the page is left empty (the parts then keep fonts
// of their own).
bool drawGlyphsPage(HDC dc) {
    int state;
    while ((state = handover->state.load(std::memory_order_acquire)) == textsPending) {
        if (abortFlag) return false;
        usleep(1000);
    }
    if (StartPage(dc) <= 0) return false;
    SelectClipRgn(dc, nullptr);
    const char* at = reinterpret_cast<const char*>(handover + 1);
    for (size_t i = 0; state == textsReady && i < handover->size;) {
        size_t n = std::strlen(at + i);
        TextOut(dc, 0, 0, at + i, static_cast<int>(n));
        i += n + 1;
    }
    return EndPage(dc) > 0;
}

} // namespace

bool printShared(PrintJob& job, long count, int copies, bool collate, int workers) {
    long pages = jobPages(count);
    const std::string output = job.pdfPath;
    void (*pageFilled)(long, int) = addressPageFilled;
    addressPageFilled = nullptr;
    JobSplit split;
    bool started =
        openHandover() &&
        startWorkers(split, pages, workers, [&](long first, long end, const std::string& part) {
            drawFrom = first;
            drawTo = end;
            job.pdfPath = part;
            beforeFirstDrawnPage = drawGlyphsPage;
            return beginDocument(job) && printPages(job, count, copies, collate) &&
                   endDocument(job) && !abortFlag && writeTally(part + ".tally");
        });
    if (!started) {
        closeHandover();
        addressPageFilled = pageFilled;
        return beginDocument(job) && printPages(job, count, copies, collate) && endDocument(job);
    }
    handTextsOver(jobTexts(job.owner));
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
    closeHandover();
    return ok;
}
