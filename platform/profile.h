// Private-profile service: settings in INI files that live in the profile directory.
#pragma once

#include "platform/types.h"

// Reads one value (or, with key null, the list of the section's keys, each ended by a zero
// and the list by a second zero). The result is cut to size - 1 and always terminated.
// Returns the number of characters placed in buf, without the final zero.
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size,
                            LPCSTR file);
// The decimal number at the start of the value, 0 when it has none, def when the key is missing.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int def, LPCSTR file);
// Creates or replaces key=value; a null value removes the key, a null key the section.
// Returns non-zero when the file now holds the change, 0 when it was left as it was (a full
// disk, a folder that cannot be written, a link that is not the user's own). Every write
// takes the profile folder's lock unless this process holds it already.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// Writes count keys of one section in one replacement of the file, so that settings that
// belong together are never found half written; a null value removes its key. Returns
// non-zero when the file now holds every change, 0 when it was left exactly as it was.
BOOL WritePrivateProfileStrings(LPCSTR section, const LPCSTR* keys, const LPCSTR* values, int count,
                                LPCSTR file);
// The number of profile writes of this process that failed; buf gets the file and the
// system's reason of the last one ("" when none failed).
int GetProfileWriteError(LPSTR buf, int size);

// The platform's own settings file, win.ini in the profile directory.
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR buf, int size);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

// Where the profile directory is: $MARDEX_PROFILE_DIR, else $XDG_CONFIG_HOME/mardex, else
// ~/.config/mardex. Copies the path into buf (cut to size - 1); returns its length.
int GetProfileDirectory(LPSTR buf, int size);
// Non-zero when the profile directory can be used: every link on the way to it, and the
// folder itself, belong to the user or to root. Otherwise why gets the reason, the profile is
// not read (every setting is its default) and every write to it fails.
int ProfileFolderTrusted(LPSTR why, int size);
// The absolute path of a profile file as the service resolves it (names match without regard
// to case, so "Mardex.ini" and "mardex.ini" are one file).
int GetPrivateProfilePath(LPCSTR file, LPSTR buf, int size);
