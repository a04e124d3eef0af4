// The print job: the Print dialog, the printer font fitted to the label height, every filled
// cell drawn at its place on the sheet with its serial number, and the printing dialog.
#pragma once

#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "common/state.h"

#include <cstdint>
#include <string>

// 1 once a command reached the printing dialog; cleared at the start of every job.
extern int16_t abortFlag;
// The printing dialog of the running job.
extern HWND printingDialog;
// How many processes share the pages of a long job from an address file (the command line's
// --jobs); 1 prints in this process alone.
extern int printWorkers;
// Told the pages printed so far when a job's pages are shared among processes.
extern void (*sharedJobProgress)(long done, long pages);

// Whether a print from owner would put anything on paper: a selected entry of its list with an
// address file open, else a cell that holds lines (in Single mode one at or after the chosen
// cell). Without any, printLabels says "No labels to print" and shows no dialog.
bool labelsToPrint(HWND owner);
// The document's title (a PDF's title, a CUPS job's name): the address file's name, or
// "Mardex labels" for labels typed by hand or read from standard input.
std::string documentTitle();

// The print command: the Print dialog, then the job. Non-zero when a job ran to its end.
int16_t printLabels(HWND owner);
// The job proper, after a confirmed Print dialog; every copy carries the same labels, all
// pages of one copy before the next when collate is set, else each page copies times in turn.
int16_t runPrintJob(HWND owner, int copies, bool collate = true);

// Asks in a save dialog titled title where the PDF printer writes: it starts in the folder used
// last (the documents folder the first time) on baseName.pdf, or baseName-2.pdf and so on
// where that is taken. False when the user cancelled.
bool askPdfFile(HWND owner, const char* baseName, const char* title, std::string& path);
// A decimal-inch text as device units at dpi (16-bit, truncated toward zero).
int16_t inchesToDevice(const char* text, int dpi);
// The left and top edges of a cell on the printed page.
int16_t cellOriginX(const LabelCell& cell, int dpiX);
int16_t cellOriginY(const LabelCell& cell, int dpiY);
// Where the last label of the current layout overhangs a paper of the given size ("its last
// label ends 0.11 in below the paper's bottom edge"); empty when the sheet fits.
std::string sheetPastPaper(Length paperWidth, Length paperHeight);
// How far serialNext moves after each serial number printed.
int16_t serialStep();

BOOL PRINTABORTPROC(HDC dc, int code);
BOOL PRINTABORTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
