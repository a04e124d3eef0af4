// Starting the platform: a windowed run that calls WinMain, or a run without windows on screen
// for the command-line modes.
#pragma once

#include "platform/types.h"

// The application's entry, called by PlatformWinMain. previous is non-null when another
// instance holds the instance lock.
int WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

typedef int (*WINMAIN_T)(HINSTANCE, HINSTANCE, LPSTR, int);
// Starts the window system, takes the instance lock and runs entry; returns its exit code.
int PlatformRunWindowed(int argc, char** argv, WINMAIN_T entry);
// The windowed run of the program's WinMain. Needs a display. (Inline, so that the reference
// to WinMain is made by the program, which defines it.)
inline int PlatformWinMain(int argc, char** argv) {
    return PlatformRunWindowed(argc, argv, WinMain);
}
// The single-instance lock of a profile folder: a descriptor that holds it (closing it lets go),
// INSTANCE_LOCK_HELD when a running process holds it, or INSTANCE_LOCK_UNAVAILABLE when it
// cannot be taken for another reason (the program then starts without it).
#define INSTANCE_LOCK_HELD (-2)
#define INSTANCE_LOCK_UNAVAILABLE (-1)
int PlatformTakeInstanceLock(const char* dir);
// True when a display can be used for windows.
BOOL PlatformHasDisplay();
// True after PlatformInitHeadless: message boxes go to standard error.
BOOL PlatformIsHeadless();
// Starts the platform without a visible display (command-line modes, tests of the
// application); message boxes then go to standard error. Safe to call more than once.
void PlatformInitHeadless(int argc, char** argv);
