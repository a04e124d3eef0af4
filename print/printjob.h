// The print job: the Print dialog, the printer font fitted to the label height, every filled
// cell drawn at its place on the sheet with its serial number, and the printing dialog.
#pragma once

#include "platform/platform.h"
#include "resources/resource_ids.h"
#include "common/state.h"
#include "print/pdfoutput.h"
#include "print/printgeom.h"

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

// The pages of a job from an address file come from the address selection window's side
// (addresses/), which gives its page fill here when the window opens: the next page's cells
// filled from the owner's selected entries, the cells filled returned. Null: no page to fill.
extern int16_t (*addressPageFill)(HWND owner);
// The first free label of a partly used sheet: the cell (from 0, row by row) that the next
// page filled from an address file starts at; cells before it stay empty. Back to 0 once a
// page has used it. Replicate ignores it and leaves it for the next print.
extern int16_t startLabelIndex;

// The addresses still to print, counted past 16 bits for the titles of long files; set with
// addressesSelected when a print starts, lowered with it by the page fill.
extern long addressesToPrint;
// Called after every page fill with the page's number (from 1) and the cells filled, while a
// print runs; the command line shows its progress line from it. Null: nothing is called.
extern void (*addressPageFilled)(long page, int filled);
extern long addressPagesFilled;

BOOL PRINTABORTPROC(HDC dc, int code);
BOOL PRINTABORTDLG(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
