// Copies of a job's pages: spooled to a file that goes with the process, read back and drawn again.
#include "print/copyspool.h"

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

// Writes one page of drawn texts and bars as a flat binary record, reads such a record back, and
// draws a page from it on a device context. The writer and the reader share no format description:
// they agree only because both handle the same fields in the same order and in memory layout, so a
// change to one needs the same change in the other. Records follow one another without an index,
// so pages come back in the order written. The stream is open for update, so C requires a
// reposition such as rewind between writing and reading.
std::FILE* openCopySpool() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern =
        std::string(dir && dir[0] == '/' ? dir : "/tmp") + "/mardex-copies-XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    ::unlink(pattern.c_str());
    std::FILE* f = ::fdopen(fd, "w+b");
    // fdopen takes over the descriptor only on success; on failure it is still open and has to be
    // closed here.
    if (!f) ::close(fd);
    return f;
}

namespace {

bool writeAll(std::FILE* f, const void* data, size_t size) {
    return std::fwrite(data, 1, size, f) == size;
}

bool readAll(std::FILE* f, void* data, size_t size) { return std::fread(data, 1, size, f) == size; }

} // namespace

bool spoolPage(std::FILE* f, const PageRecord& p) {
    uint32_t count = static_cast<uint32_t>(p.texts.size());
    uint8_t hasFont = p.hasFont ? 1 : 0;
    // After the first failed write, ok stops the later ones. True means stdio took the bytes; some
    // may still be in its buffer.
    bool ok = writeAll(f, &hasFont, 1) && writeAll(f, &p.font, sizeof p.font) &&
              writeAll(f, &count, sizeof count);
    for (const DrawnText& t : p.texts) {
        uint32_t len = static_cast<uint32_t>(t.text.size());
        uint32_t places = static_cast<uint32_t>(t.dx.size());
        // "AB" placed character by character writes len 2, its two bytes, places 2 and two ints;
        // drawn as a plain run it writes places 0 and no ints.
        ok = ok && writeAll(f, &t.x, sizeof t.x) && writeAll(f, &t.y, sizeof t.y) &&
             writeAll(f, &t.clip, sizeof t.clip) && writeAll(f, &len, sizeof len) &&
             writeAll(f, t.text.data(), len) && writeAll(f, &places, sizeof places) &&
             (places == 0 || writeAll(f, t.dx.data(), places * sizeof(int)));
    }
    uint32_t barCount = static_cast<uint32_t>(p.bars.size());
    ok = ok && writeAll(f, &barCount, sizeof barCount) &&
         (barCount == 0 || writeAll(f, p.bars.data(), barCount * sizeof(RECT)));
    return ok;
}

// False also at the end of the file, and p may then be partly overwritten.
bool readSpooledPage(std::FILE* f, PageRecord& p) {
    p.texts.clear();
    uint8_t hasFont = 0;
    uint32_t count = 0;
    if (!readAll(f, &hasFont, 1) || !readAll(f, &p.font, sizeof p.font) ||
        !readAll(f, &count, sizeof count))
        return false;
    p.hasFont = hasFont != 0;
    for (uint32_t k = 0; k < count; ++k) {
        DrawnText t{};
        uint32_t len = 0;
        // The length is checked before the resize, so a damaged record cannot ask for more than
        // 1,048,576 bytes of text.
        if (!readAll(f, &t.x, sizeof t.x) || !readAll(f, &t.y, sizeof t.y) ||
            !readAll(f, &t.clip, sizeof t.clip) || !readAll(f, &len, sizeof len) ||
            len > (1u << 20))
            return false;
        t.text.resize(len);
        if (len && !readAll(f, t.text.data(), len)) return false;
        uint32_t places = 0;
        if (!readAll(f, &places, sizeof places) || places > len) return false;
        t.dx.resize(places);
        if (places && !readAll(f, t.dx.data(), places * sizeof(int))) return false;
        p.texts.push_back(std::move(t));
    }
    uint32_t barCount = 0;
    if (!readAll(f, &barCount, sizeof barCount) || barCount > (1u << 20)) return false;
    p.bars.resize(barCount);
    return barCount == 0 || readAll(f, p.bars.data(), barCount * sizeof(RECT));
}

void replayPage(HDC dc, const PageRecord& page) {
    HFONT font = page.hasFont ? CreateFontIndirect(&page.font) : nullptr;
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    StartPage(dc);
    for (const DrawnText& t : page.texts) {
        IntersectClipRect(dc, t.clip.left, t.clip.top, t.clip.right, t.clip.bottom);
        if (t.dx.empty())
            TextOut(dc, t.x, t.y, t.text.c_str(), static_cast<int>(t.text.size()));
        else
            ExtTextOut(dc, t.x, t.y, 0, nullptr, t.text.c_str(), static_cast<UINT>(t.text.size()),
                       t.dx.data());
        // IntersectClipRect only narrows the region, so without this reset the next label would be
        // clipped to its overlap with this one.
        SelectClipRgn(dc, nullptr);
    }
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    for (const RECT& r : page.bars)
        FillRect(dc, &r, black);
    EndPage(dc);
    // A font must not be deleted while selected, so the old one goes back first.
    if (old) SelectObject(dc, old);
    if (font) DeleteObject(font);
}
