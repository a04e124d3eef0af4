// The copies of a job: each page's texts kept as drawn, held for uncollated copies or spooled
// to a file for collated ones, and drawn again for every later copy.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// One text of a page and the label it is clipped to, kept so that later copies draw the same.
struct DrawnText {
    int16_t x, y;
    RECT clip;
    std::string text;
    std::vector<int> dx; // a run of characters placed one by one (ExtTextOut); else empty
};
// One page of texts and the font they were drawn in, for the copies after the first.
struct PageRecord {
    bool hasFont = false;
    LOGFONT font{};
    std::vector<DrawnText> texts;
    std::vector<RECT> bars; // the bar codes' bars
};
// Where the copies of a job come from: uncollated, each page is repeated at once and only that
// page is held; collated, each page goes to a spool file and the file is read back page by
// page for every later copy. Either way no more than one page is in memory.
struct CopyStore {
    int copies = 1;
    bool collate = true;
    std::FILE* spool = nullptr;
    bool spoolFailed = false;
    long spooledPages = 0;
    PageRecord page;
};
// The copies' spool file in $TMPDIR (else /tmp), removed from its folder at once: it goes
// with the process however the process ends. Null when it cannot be made.
std::FILE* openCopySpool();
bool spoolPage(std::FILE* f, const PageRecord& p);
bool readSpooledPage(std::FILE* f, PageRecord& p);
// Draws a kept page again on its own page of the document, in the font it had.
void replayPage(HDC dc, const PageRecord& page);
