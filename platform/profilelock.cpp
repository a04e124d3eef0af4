// The profile folder's lock: flock(2) on a lock file of its own, so that it never touches
// Mardex.ini itself (which is replaced by rename on every write) nor the instance lock.
#include "platform/profilelock.h"

#include "platform/profile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int heldToken = -1;
}

int AcquireProfileLock(void) {
    char dir[4096];
    GetProfileDirectory(dir, sizeof dir);
    // No lock file is made in a folder another user could have planted.
    char why[512];
    if (!ProfileFolderTrusted(why, sizeof why)) {
        errno = EPERM;
        return -1;
    }
    // The folder and any missing folder above it, as the first profile write makes them.
    for (char* slash = std::strchr(dir + 1, '/');; slash = std::strchr(slash + 1, '/')) {
        if (slash) *slash = 0;
        ::mkdir(dir, 0700);
        if (!slash) break;
        *slash = '/';
    }
    const std::string path = std::string(dir) + "/mardex.ini.lock";
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -1;
    // Only a regular file is a lock: a FIFO or a device there would take none.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
    }
    heldToken = fd;
    return fd;
}

void ReleaseProfileLock(int token) {
    if (token < 0) return;
    if (token == heldToken) heldToken = -1;
    ::flock(token, LOCK_UN);
    ::close(token);
}

int ProfileLockHeld(void) { return heldToken >= 0; }
