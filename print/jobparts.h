// What the rooms of the print job share inside print/: the job and its drawing values, the
// font fitted to the labels, the labels drawn, the messages after a job, and a job shared
// among processes.
#pragma once

#include "print/copyspool.h"
#include "print/pdfoutput.h"
#include "print/printgeom.h"
#include "print/printjob.h"
#include "common/serialstore.h"

#include <string>
#include <vector>

// The per-job values the drawing needs.
struct JobMetrics {
    HDC dc = nullptr;
    int dpiX = 0;
    int dpiY = 0;
    int16_t lineH = 0;
    int16_t aveW = 0;
    // How far each serial number moves on: read once for the job, not for every label.
    int16_t step = 1;
    // The line pitch and the average character width of the font as exact lengths, so that
    // every line is placed from the label's corner without adding up rounded units.
    Length pitch = 0;
    Length ave = 0;
    // What the printer can print, in device units from the paper's corner.
    RECT printable{};
    int16_t charH = 0; // the character height of the font in use
};
// One print job: its printer, the procedure instances, the drawing values, the serial numbers
// it claimed, where the PDF printer writes, and the failed step's message.
struct PrintJob {
    HWND owner = nullptr;
    HDC dc = nullptr;
    FARPROC abortInstance = nullptr;
    FARPROC dialogInstance = nullptr;
    JobMetrics m;
    SerialClaim serials;
    std::string pdfPath;
    const char* error = nullptr; // shown in a message box owned by errorOwner
    HWND errorOwner = nullptr;
    bool documentError = false; // a document call failed: the system's reason is said too
};

// Fitting the printer font to the labels (fitfont.cpp).
extern unsigned widthTurn;
void readMetrics(JobMetrics& m);
// The room for a line: the label's width less one average character on either side.
int lineRoom(const JobMetrics& m);
// The width of line j of cell k in the font in use, measured once per font.
int lineWidth(const JobMetrics& m, int k, int j);
// Whether line j of cell k surely fits room, told from a bound of its width without measuring
// it (most lines of most labels): only the others are measured.
bool lineSurelyFits(const JobMetrics& m, int k, int j, int room);
// Makes the font smaller until the widest line of the filled cells fits its label, no
// smaller than 6 points; widths scale with the height of a scalable font, so the lines are
// measured once and the height follows from the widest.
void fitToWidth(JobMetrics& m);
// The bytes of text that fit in room: up to the last blank that fits, else (one long word)
// the whole characters that fit. Each try is one measurement; the tries halve what is left.
int fittingLength(const JobMetrics& m, const char* text, int len, int room);
// Shrinks the printer font when maxLineCount lines (and the serial line) do not fit the label.
// Measured in points, so the size chosen is the same on every printer.
void fitPrinterFont(JobMetrics& m);
// Raises maxLineCount to the fullest label of the page just filled and fits the font again.
void fitToPage(JobMetrics& m);

// Drawing the labels of a page (labeldraw.cpp).
// The labels whose texts reach into the printer's unprintable margin, per side (left, top,
// right, bottom), said once after the job.
struct MarginReach {
    bool label[4][CELL_TABLE_SIZE] = {};
    bool any = false;
};
extern MarginReach marginReach;
// The labels of the job that had something left out: lines past ten, or a line wider than
// its label cut at a word. Said once after the job.
extern long labelsCut;
extern std::vector<std::string> labelsCutNames;
inline constexpr size_t cutNamesShown = 5;
// The pages of an address-file job this process draws: the others are filled and counted as
// they would be printed (their entries taken, their serial numbers used, the font fitted to
// them) but not drawn. A job shared among processes gives each one its range.
extern long drawFrom;
extern long drawTo;
// Called before this process draws its first page; false stops the job.
extern bool (*beforeFirstDrawnPage)(HDC dc);
// A page that another process draws: its labels use their serial numbers and are emptied.
void skipPageCells(const JobMetrics& m);
void printPageCells(const JobMetrics& m, PageRecord* page);

// What a job says (jobnotices.cpp).
void showError(HWND owner, const char* text);
// The text of a printer message of the string table, kept for the run (the pointer stays good).
const char* printerText(UINT id);
// A document call that failed: the fixed message in the window, and the system's reason
// (a full disk, a folder that does not exist) on standard error, where it can be acted on.
void showDocError(HWND owner, const char* text);
// A sheet larger than the paper (paperW x paperH device units), said before anything prints.
void sayPastPaper(HWND owner, const JobMetrics& m, int paperW, int paperH);
// Once per job: which labels reach into the unprintable margin and how wide it is, each side
// in one line. Nothing moves: the labels stand where the sheet has them.
void sayMarginReach(HWND owner, const JobMetrics& m, int paperW, int paperH);
// After a job: the labels that had something left out, once.
void tellCutLabels(HWND owner);

// A job's pages shared among processes (sharedjob.cpp).
// Whether this job's pages go to several processes: a job of pages from an address file, long
// enough that each process has a share worth starting it for.
int sharedWorkers(long entries);
// The job's pages printed by workers processes, each a range into a part of its own, and the
// parts delivered as one document. Meanwhile this process fills every page without drawing it,
// so that the list, the counts and the serial numbers end as after a job printed here.
bool printShared(PrintJob& job, long count, int copies, bool collate, int workers);

// The job's own steps (printjob.cpp).
bool failStep(PrintJob& job, HWND messageOwner, const char* text);
bool beginDocument(PrintJob& job);
// Every page of every copy: with an address file one page per fill of the cells, else the
// cells as they stand. Copies hold no more than one page in memory (see CopyStore). False,
// with the document abandoned, when the copies cannot be kept.
bool printPages(PrintJob& job, long count, int copies, bool collate);
// A cancelled job is abandoned (no EndDoc): nothing of it is delivered.
bool endDocument(PrintJob& job);
std::string documentTitle();
