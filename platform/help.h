// The help engine: topics of a help file in our own plain-text format, keyed by context number,
// shown in a help window.
//
// The file: lines starting with "#" are comments; "@<number> <title>" starts a topic, and the
// lines after it, up to the next topic, are its text (blank lines separate paragraphs). Topic
// 0, if present, opens the contents. "{<number>}" in a text links to that topic.
#pragma once

#include "platform/types.h"

#include <string>

// HELP_CONTEXT shows topic data, HELP_INDEX the contents, HELP_QUIT closes the help window.
// The file is looked for beside the program, in ../share/mardex from it and in the data
// folder of the install, then in the current folder.
BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, DWORD data);

// What the help engine showed last, for tests.
struct HelpShown {
    bool open = false;  // the help window is showing
    UINT command = 0;   // the last command
    DWORD context = 0;  // the topic asked for
    bool found = false; // the file and the topic were found
    std::string title;  // the title of the topic shown
};
HelpShown HelpLastShown();
