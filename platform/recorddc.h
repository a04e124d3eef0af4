// The recording printer, a test aid: a printer device context that draws nothing and records
// every text drawn on it with its position and font, and every document call, on a device whose
// resolution and page the test chooses. CreateDC with the driver RECORD_DRIVER opens one with
// the settings of RecordConfigure; CreateRecordDC opens one directly.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

#define RECORD_DRIVER "MARDEXREC"

struct RecordConfig {
    int dpiX = 300;
    int dpiY = 300;
    double pageWidthInches = 8.5;
    double pageHeightInches = 11;
    // Text metrics from a fixed model instead of real fonts, for exact expectations. A font
    // with character height c (-lfHeight; lfHeight 0: 12 points at dpiY; positive lfHeight h:
    // cell h and c = h * 4 / 5) has tmHeight c + c / 4 (or h), tmExternalLeading 0,
    // tmAveCharWidth c * 5 / 8, and every character of a text is tmAveCharWidth wide.
    bool modelMetrics = false;
    // Make the document calls fail, to exercise the callers' failure paths.
    bool failSetAbortProc = false;
    bool failStartDoc = false;
    bool failEndDoc = false;
};

struct RecordedText {
    int page = 0; // 1 for the first page of the document, 0 outside a page
    int x = 0;
    int y = 0;
    std::string text;
    // What of it shows inside the clip, and where that starts (the whole text without a clip).
    int shownX = 0;
    std::string shown;
    int fontHeight = 0; // lfHeight of the selected font (0 for the device's default font)
    int fontTenths = 0; // its lfPointTenths: the size in tenths of a point it is made at (0: none)
    int cellHeight = 0; // tmHeight of that font on this device
    std::string face;   // lfFaceName of the selected font
    int weight = 0;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// A rectangle filled with FillRect, in device units (right and bottom excluded).
struct RecordedRect {
    int page = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
};

// One recording context, from CreateDC to DeleteDC.
struct RecordedDoc {
    std::string device;
    std::string port;
    std::string docName;
    bool started = false;   // StartDoc succeeded
    bool ended = false;     // EndDoc delivered it
    bool abandoned = false; // AbortDoc, an abort procedure answering 0, or DeleteDC of an open one
    bool deleted = false;   // DeleteDC
    int pagesStarted = 0;
    int pagesEnded = 0;
    int abortProcCalls = 0;
    std::vector<RecordedText> texts;
    std::vector<RecordedRect> rects;
};

void RecordConfigure(const RecordConfig& config);
HDC CreateRecordDC(const RecordConfig& config);
// Every recording context since the last reset, oldest first.
const std::vector<RecordedDoc>& RecordedDocs();
void RecordReset();
