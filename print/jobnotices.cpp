// What a job says: its failed steps, the labels that reach the unprintable margin and the labels
// that had something left out.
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

void showError(HWND owner, const char* text) {
    MessageBox(owner, text, "ERROR", MB_OK | MB_ICONSTOP);
}

void showDocError(HWND owner, const char* text) {
    char reason[4096 + 256];
    // A command line's own message sink says the reason in its words.
    if (!GetMessageSink() && PrintLastError(reason, sizeof reason) > 0)
        std::fprintf(stderr, "mardex: %s: %s\n", text, reason);
    showError(owner, text);
}

namespace {

// "0.25 in": a device length in inches, to a hundredth, without trailing zeros.
std::string inchesText(int units, int dpi) {
    char t[32];
    std::snprintf(t, sizeof t, "%.2f", dpi > 0 ? static_cast<double>(units) / dpi : 0.0);
    std::string s = t;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s + " in";
}

// "label 4", "labels 1 to 3", "labels 1 to 3, 7 and 9": the labels of one side, by their
// numbers on the sheet.
std::string labelList(const bool* marked) {
    std::vector<std::string> runs;
    int count = 0;
    for (int k = 0; k < CELL_TABLE_SIZE; ++k) {
        if (!marked[k]) continue;
        int end = k;
        while (end + 1 < CELL_TABLE_SIZE && marked[end + 1])
            ++end;
        count += end - k + 1;
        runs.push_back(end == k ? std::to_string(k + 1)
                                : std::to_string(k + 1) + " to " + std::to_string(end + 1));
        k = end;
    }
    std::string text = count == 1 ? "label " : "labels ";
    for (size_t r = 0; r < runs.size(); ++r)
        text += (r == 0 ? "" : r + 1 == runs.size() ? " and " : ", ") + runs[r];
    return text;
}

} // namespace

void sayMarginReach(HWND owner, const JobMetrics& m, int paperW, int paperH) {
    if (!marginReach.any) return;
    bool said = false;
    static const char* const sides[4] = {"left", "top", "right", "bottom"};
    const int widths[4] = {m.printable.left, m.printable.top, paperW - m.printable.right,
                           paperH - m.printable.bottom};
    std::string text;
    for (int side = 0; side < 4; ++side) {
        bool any = false;
        for (bool b : marginReach.label[side])
            any = any || b;
        // Past a margin of nothing is past the paper, which the sheet's own message says.
        if (!any || widths[side] <= 0) continue;
        std::string list = labelList(marginReach.label[side]);
        bool one = list.rfind("label ", 0) == 0;
        if (!text.empty()) text += "\n";
        text += list + (one ? " reaches" : " reach") + " the printer's unprintable margin of " +
                inchesText(widths[side], side % 2 ? m.dpiY : m.dpiX) + " at the " + sides[side];
    }
    said = !text.empty();
    if (said) MessageBox(owner, text.c_str(), "Mardex", MB_OK | MB_ICONEXCLAMATION);
}

void tellCutLabels(HWND owner) {
    if (labelsCut == 0) return;
    std::string names;
    for (const std::string& name : labelsCutNames)
        names += (names.empty() ? "" : ", ") + name;
    char text[512];
    std::snprintf(text, sizeof text, "%ld %s lines cut: %s%s", labelsCut,
                  labelsCut == 1 ? "label had" : "labels had", names.c_str(),
                  labelsCut > static_cast<long>(cutNamesShown) ? ", ..." : "");
    MessageBox(owner, text, "Mardex", MB_OK | MB_ICONASTERISK);
}
