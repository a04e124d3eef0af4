// Where the PDF printer writes in the window program: the save question and the folder it
// remembers.
#pragma once

#include "platform/platform.h"

#include <string>

// Where the PDF printer writes in the window program: asked in a save dialog that starts in the
// folder used last (the documents folder the first time) with a name not taken there yet.
extern bool askPdfOutput;
// Asks in a save dialog titled title where the PDF printer writes: it starts in the folder used
// last (the documents folder the first time) on baseName.pdf, or baseName-2.pdf and so on
// where that is taken. False when the user cancelled.
bool askPdfFile(HWND owner, const char* baseName, const char* title, std::string& path);
bool choosePdfOutput(HWND owner, std::string& path);
