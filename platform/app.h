// Starting the platform: a windowed run that calls WinMain, or a run without windows on screen
// for the command-line modes.
#pragma once

#include "platform/types.h"

// The application's entry, called by PlatformWinMain. previous is non-null when another
// instance holds the instance lock.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// Starts the window system and runs WinMain; returns its exit code. Needs a display.
int PlatformWinMain(int argc, char** argv);
// True when a display can be used for windows.
BOOL PlatformHasDisplay();
// True after PlatformInitHeadless: message boxes go to standard error.
BOOL PlatformIsHeadless();
// Starts the platform without a visible display (command-line modes, tests of the
// application); message boxes then go to standard error. Safe to call more than once.
void PlatformInitHeadless(int argc, char** argv);
