// Postal bar codes on the labels: the chosen code and its fields (kept in the profile), the
// routing data found in an address, the symbol at the postal service's own size, and its
// drawing as rectangles on any device context.
#pragma once

#include "platform/platform.h"

#include <string>
#include <vector>

enum BarCodeKind {
    BARCODE_KIND_NONE = 0,
    BARCODE_KIND_IMB = 1,
    BARCODE_KIND_RM4SCC = 2,
    BARCODE_KIND_KIX = 3,
    BARCODE_KIND_JAPANPOST = 4,
};

struct BarCodeSettings {
    int kind = BARCODE_KIND_NONE;
    // The Intelligent Mail fields, as typed.
    std::string barcodeId = "00";
    std::string serviceType;
    std::string mailerId;
    std::string serial; // empty: each label's own running serial number
    bool above = false; // above the address lines, else below them
};

extern BarCodeSettings barCodeSettings;

// The choice from the profile / into it; false when it could not be written.
void loadBarCodeSettings();
bool saveBarCodeSettings(const BarCodeSettings& s);

// "none", "imb", "rm4scc", "kix", "japanpost" and back.
const char* barCodeKindName(int kind);
bool parseBarCodeKind(const char* text, int& kind);

// The Intelligent Mail fields checked: null when they are sound, else the message of the first
// wrong field and (when field is given) which one: 0 barcode id, 1 service type, 2 mailer id,
// 3 serial number.
const char* checkImbFields(const BarCodeSettings& s, int* field = nullptr);
// "MAILER,SERVICE,BARCODEID[,SERIAL]" of the command line into s; the field's message when a
// field is wrong.
const char* parseImbOption(const char* text, BarCodeSettings& s);

// The data the code carries for an address of count lines: for the Intelligent Mail barcode
// the routing code (5, 9 or 11 digits), for the others the whole text the encoder takes. False
// when the address gives nothing for the code.
bool findRoutingData(int kind, const char* const* lines, int count, std::string& data);
// The 20-digit tracking code for a label whose serial number is serial.
std::string imbTrackingCode(const BarCodeSettings& s, long long serial);
// The largest serial number the tracking code holds (999999 or 999999999).
long long imbSerialLimit(const BarCodeSettings& s);

// The bars of the symbol for data (F, A, D, T); empty when the encoder refuses it.
std::string barCodeBars(int kind, const std::string& data);

// The physical figures of a code, in inches.
struct BarCodeGeometry {
    double module = 0;   // bar width; the bar pitch is two modules
    double ascender = 0; // the part of a bar above the tracker (and below it, for descenders)
    double tracker = 0;
    double quietX = 0; // clear space left and right of the symbol
    double quietY = 0; // clear space above and below
    int bars = 0;      // bars of the longest symbol the labels can carry
};
BarCodeGeometry barCodeGeometry(int kind);
// The room the symbol takes with its quiet zones, in inches (0 without a bar code).
double barCodeZoneWidth(int kind);
double barCodeZoneHeight(int kind);
// The height of that room in device units at dpi.
int barCodeZoneDevice(int kind, int dpi);

// The bars as rectangles with the symbol's top left at (x, y) in device units at dpiX x dpiY:
// each bar's edges rounded once from its exact position, so the pitch does not drift.
std::vector<RECT> barCodeRects(int kind, const std::string& bars, int x, int y, int dpiX, int dpiY);

// Before a job of labels: the settings and the labels checked for the chosen code, and the
// job's counts cleared. False with the message when nothing may be printed.
bool barCodeJobCheck(long labels, bool serialNumbersOn, long long firstSerial, int step,
                     std::string& message);
// The bars of one label's symbol (empty, and counted, when the label gets none): its address
// lines, its running serial number and its width in inches.
std::string labelBarCode(const char* const* lines, int count, long long serial, double labelWidth);
// What the job could not put a bar code on, one line each; empty when every label got one.
std::string barCodeJobSummary();
// The job's counts of labels without a bar code as one line of text, and such a line (from a
// process that printed part of the job) added to this job's counts.
std::string barCodeTallyText();
void addBarCodeTally(const std::string& text);
