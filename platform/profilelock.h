// An advisory lock on the profile folder, for read-modify-write steps that several Mardex
// processes may run at once (taking serial numbers, writing a group of default keys).
#pragma once

// Blocks until this process holds the profile folder's lock (the file "mardex.ini.lock" in
// the profile directory, created when missing). Returns a token for ReleaseProfileLock, or
// -1 with errno set when the lock cannot be taken (the lock file cannot be opened, is not a
// regular file of this user's, or flock fails): the caller must not go on as if it held it.
// Not re-entrant: a second call before the release blocks for ever, even in the same process.
int AcquireProfileLock(void);
void ReleaseProfileLock(int token);
// Non-zero while this process holds the lock (profile writes then do not take it again).
int ProfileLockHeld(void);
