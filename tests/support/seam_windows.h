// Helpers for tests of windows and dialogs: a plain window class that records what it gets,
// and running the queued messages.
#pragma once

#include "platform/platform.h"
#include "platform/testseam.h"

#include <QString>

#include <vector>

struct RecordedMessage {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages that reached windows of the class "TestRecorder" (WM_COMMAND, key and mouse
// messages, 1603, and any message from WM_USER up).
std::vector<RecordedMessage>& recordedMessages();
// Registers "TestRecorder" once (grey background, DefWindowProc for the rest).
void registerRecorderClass();
// A visible pop-up window of that class, 400 x 300.
HWND createRecorderWindow(const char* title = "Test");
// Dispatches every message waiting in the queue (and what Qt has pending); returns how many.
int runQueuedMessages();

// The next Print dialog is confirmed with the PDF printer writing into pdf: the file chosen
// in the dialog, so no save question follows.
inline void answerPrint(const QString& pdf) {
    SeamAnswer a;
    a.kind = SeamKind::PrintDialog;
    a.printer = "PDF";
    a.path = pdf.toStdString();
    SeamQueue(a);
}
