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

} // namespace

bool printShared(PrintJob& job, long count, int copies, bool collate, int workers) {
    long pages = jobPages(count);
    const std::string output = job.pdfPath;
    void (*pageFilled)(long, int) = addressPageFilled;
    addressPageFilled = nullptr;
    JobSplit split;
    bool started =
        startWorkers(split, pages, workers, [&](long first, long end, const std::string& part) {
            drawFrom = first;
            drawTo = end;
            job.pdfPath = part;
            return beginDocument(job) && printPages(job, count, copies, collate) &&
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
            ok = failStep(job, job.owner, "EndDoc function problem");
    if (ok) {
        std::vector<const char*> parts;
        for (const std::string& p : split.parts)
            parts.push_back(p.c_str());
        std::string title = documentTitle();
        DOCINFO info{10, title.c_str(), output.empty() ? nullptr : output.c_str()};
        if (PrintJoinedDocument(job.dc, &info, parts.data(), static_cast<int>(parts.size()), copies,
                                collate ? TRUE : FALSE) < 0) {
            job.documentError = true;
            ok = failStep(job, job.owner, "EndDoc function problem");
        }
    } else if (filled && !abortFlag) {
        ok = failStep(job, job.owner,
                      "A process printing part of the job stopped: nothing was printed.");
    }
    removeParts(split);
    return ok;
}
