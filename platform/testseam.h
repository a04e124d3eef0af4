// The automation seam for tests: answers the next modal dialog, message box or common dialog
// with a scripted action and records what was shown. Off unless a test switches it on; it
// never changes what the program does for a user.
#pragma once

#include "platform/types.h"

#include <functional>
#include <string>
#include <vector>

enum class SeamKind { Dialog, MessageBox, PrintDialog, FontDialog, OpenFileDialog, SaveFileDialog };

struct SeamShown {
    SeamKind kind;
    std::string name;    // dialog template name; empty for the others
    std::string caption; // caption of a message box or dialog
    std::string text;    // text of a message box; the folder and name a file dialog starts with
    UINT style = 0;      // message box style or dialog flags
};

struct SeamAnswer {
    SeamKind kind = SeamKind::MessageBox;
    // Dialog: called with the dialog window once WM_INITDIALOG has run, inside the modal loop;
    // it may set texts, click buttons and end the dialog. Without it the dialog ends with result.
    std::function<void(HWND)> onDialog;
    // Message box: the button id answered. Common dialogs: non-zero confirms, 0 cancels.
    int result = 1;
    // Open and save file dialogs: the chosen path (a relative one counts from the folder the
    // dialog starts in). Print dialog: the output file of the PDF printer.
    std::string path;
    // Print dialog: the printer chosen ("" keeps the current one) and the copies.
    std::string printer;
    int copies = 1;
    // Print dialog: the paper chosen ("" keeps the one in use), as the paper names go.
    std::string paper;
    // Font dialog: the font chosen and its size in tenths of a point.
    LOGFONT font{};
    int pointSize = 0;
};

void SeamEnable(bool on);
bool SeamEnabled();
void SeamQueue(const SeamAnswer& answer);
// Platform side: takes the oldest queued answer of that kind; false when none is queued.
bool SeamTake(SeamKind kind, SeamAnswer& answer);
void SeamRecord(const SeamShown& shown);
const std::vector<SeamShown>& SeamLog();
// Forgets the log and every answer still queued.
void SeamReset();
