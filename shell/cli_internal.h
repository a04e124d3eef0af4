// Inside the command line: its options, and the two modes that need no display.
#pragma once

#include <string>
#include <vector>

struct CliOptions {
    bool showSettings = false;
    bool asDefault = false;
    bool haveLabelDef = false;
    long labelDef = 0;
    const char* printFile = nullptr;
    const char* output = nullptr;
    const char* printer = nullptr;
    bool haveCopies = false;
    long copies = 1;
    bool replicate = false;
};

// --show-settings: the settings in use, one "name: value" line each (cli_settings.cpp).
int showSettings(int argc, char** argv, const CliOptions& o);
// --print FILE: every address of the file printed page after page (cli_print.cpp).
int printFile(int argc, char** argv, const CliOptions& o);

// The lines of the Label dialog's list, in the list's order, from a real list box.
std::vector<std::string> labelDefListLines();
// Applies stored definition n as a click on its line in the Label dialog's list does; false
// when the list has no such line.
bool applyStoredDefinition(long n, bool asDefault, const std::vector<std::string>& lines);
