// The main window: its classes, its procedure with the command table, the About panel, the
// pop-up windows it opens, and the exit clean-up.
#pragma once

#include "platform/platform.h"

#include <cstdint>

// The private message of context help, posted by the message-filter hook.
#define WM_HELP_REQUEST 1603

extern char mainClassName[20];
extern char helpFileName[14];
extern int16_t aboutShown;

// Registers "MARDEX", "LabelSheet", "LabelWin" and "AddrSelectWin" in that order; -1 at the
// first class refused, else 0.
int registerClasses();
// Registers "AddrSelectWin" from the same table, for runs without the main window (the
// command line, tests); TRUE when the class exists.
BOOL registerAddrSelectClass();
// Releases the main class and its background brush at exit.
void unregisterMainClass();

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Context help (help.cpp): the message-filter hook, the value it hands on, and message 1603.
LRESULT FILTERFUNC(int code, WPARAM wParam, LPARAM lParam);
extern HHOOK nextFilterHook;
void showContextHelp(HWND window, WPARAM hookCode);
