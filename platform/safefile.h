// Files replaced whole: written under a hidden temporary name beside the target, checked,
// synced and renamed over it, so that a write that fails (a full disk, a killed process)
// leaves the earlier file exactly as it was. Inside the platform only.
#pragma once

#include <cstddef>
#include <string>
#include <sys/stat.h>

// One replacement in progress. The temporary file ".NAME.XXXXXX.part" stays locked (flock)
// while it is open, so that a sweep by another job never removes a file still being written.
struct SafeFile {
    int fd = -1;
    std::string tempPath;
    std::string finalPath;
    int error = 0; // errno of the first step that failed; 0 while every step succeeded
};

// Creates the temporary file beside finalPath, after removing the stale ones of that folder.
// like: the file being replaced, whose owner and mode the new one takes; null for a new file
// (mode 0666 less the umask). False with f.error set when the file cannot be made.
bool safeFileOpen(SafeFile& f, const std::string& finalPath, const struct stat* like);
// Writes all of data; false (and f.error set) on the first failure, and every later call fails.
bool safeFileWrite(SafeFile& f, const void* data, size_t len);
// Syncs the data and renames the file over finalPath, then syncs the folder. When an earlier
// write or any of these steps failed, removes the temporary file and leaves finalPath as it was.
bool safeFileCommit(SafeFile& f);
// Removes the temporary file; finalPath is not touched.
void safeFileAbandon(SafeFile& f);
// Removes the ".NAME.XXXXXX.part" files of folder dir that belong to this user and that no
// running process holds (left by a job that was killed).
void safeFileSweep(const std::string& dir);
// Creates a private spool file "mardex-job-XXXXXX.spool" (mode 0600) in dir, after removing
// the ones of this user that no running process holds. Returns its descriptor, locked (flock)
// until it is closed, with its path in path; -1 with errno set when it cannot be made.
int jobSpoolCreate(const std::string& dir, std::string& path);
// The temporary name that safeFileOpen uses for finalPath, with XXXXXX for the random part;
// a long NAME is shortened so that the name stays within the system's limit.
std::string safeFileTemplate(const std::string& finalPath);

// What a path to write names, links followed as the profile's are: every link on the way and
// a file it leads to belong to the user (a link planted by someone else must not make this
// user rewrite a file of theirs).
enum SafeTargetKind {
    SAFE_TARGET_NEW,   // nothing there yet: a new file
    SAFE_TARGET_FILE,  // a regular file, replaced whole (st is its owner and mode)
    SAFE_TARGET_STREAM // a character device or FIFO (only with streams), written in place
};
// False with why set for anything else: a folder, a socket, a block device, a link that
// belongs to another user or leads nowhere. target is the path to write after the links.
bool safeFileTarget(const std::string& path, bool streams, std::string& target, struct stat& st,
                    SafeTargetKind& kind, std::string& why);
// A temporary file in $TMPDIR (else /tmp) that has no name: it goes when it is closed, however
// the process ends. -1 with errno set when it cannot be made.
int anonymousTempFile();
