// Whole-file replacement on POSIX calls, with every result looked at: a short write, a full
// disk or a failed sync abandons the new file instead of renaming it over the old one.
#include "platform/safefile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

std::string folderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME.XXXXXX.part" with six letters or digits in place of the Xs.
bool isPartName(const char* name) {
    size_t n = std::strlen(name);
    if (n < 14 || name[0] != '.' || std::strcmp(name + n - 5, ".part") != 0) return false;
    if (name[n - 12] != '.') return false;
    for (size_t i = n - 11; i < n - 5; ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// "mardex-job-XXXXXX.spool", a CUPS job's private spool file.
bool isJobSpoolName(const char* name) {
    size_t n = std::strlen(name);
    if (n != 23 || std::strncmp(name, "mardex-job-", 11) != 0 || std::strcmp(name + 17, ".spool"))
        return false;
    for (size_t i = 11; i < 17; ++i) {
        char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Removes the files of dir that match and belong to this user and that no process holds.
void sweepUnheld(const std::string& dir, bool (*matches)(const char*)) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    const int dfd = ::dirfd(d);
    while (struct dirent* e = ::readdir(d)) {
        if (!matches(e->d_name)) continue;
        struct stat before;
        if (::fstatat(dfd, e->d_name, &before, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(before.st_mode) || before.st_uid != ::geteuid()) continue;
        int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat held;
        // A job that is still writing holds its lock: leave its file alone.
        if (::fstat(fd, &held) == 0 && held.st_ino == before.st_ino &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat now;
            if (::fstatat(dfd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                now.st_ino == held.st_ino && now.st_dev == held.st_dev)
                ::unlinkat(dfd, e->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(d);
}

void fail(SafeFile& f, int error) {
    if (!f.error) f.error = error ? error : EIO;
}

} // namespace

std::string safeFileTemplate(const std::string& finalPath) {
    std::string name = nameOf(finalPath);
    // "." + NAME + ".XXXXXX.part" must fit in one file name.
    const size_t room = NAME_MAX - 13;
    if (name.size() > room) name.resize(room);
    std::string dir = folderOf(finalPath);
    return (dir == "/" ? std::string() : dir) + "/." + name + ".XXXXXX.part";
}

void safeFileSweep(const std::string& dir) { sweepUnheld(dir, isPartName); }

int jobSpoolCreate(const std::string& dir, std::string& path) {
    sweepUnheld(dir, isJobSpoolName);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = (dir == "/" ? std::string() : dir) + "/mardex-job-XXXXXX.spool";
        int fd = ::mkostemps(name.data(), 6, O_CLOEXEC);
        if (fd < 0) return -1;
        // Locked before anything is written, as the .part files are; a sweep that met the file
        // first has removed it or holds it, and a new name is taken.
        struct stat mine, there;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &mine) != 0 ||
            ::lstat(name.c_str(), &there) != 0 || mine.st_ino != there.st_ino ||
            mine.st_dev != there.st_dev) {
            ::close(fd);
            continue;
        }
        path = name;
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool safeFileOpen(SafeFile& f, const std::string& finalPath, const struct stat* like) {
    f = SafeFile();
    f.finalPath = finalPath;
    safeFileSweep(folderOf(finalPath));
    const std::string pattern = safeFileTemplate(finalPath);
    for (int attempt = 0; attempt < 8; ++attempt) {
        std::string name = pattern;
        int fd = ::mkostemps(name.data(), 5, O_CLOEXEC);
        if (fd < 0) {
            fail(f, errno);
            return false;
        }
        // A sweep by another job may have met the file between its creation and the lock: it
        // then holds the lock or has removed the file, and a new name is taken.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        struct stat mine, there;
        if (::fstat(fd, &mine) != 0 || ::lstat(name.c_str(), &there) != 0 ||
            mine.st_ino != there.st_ino || mine.st_dev != there.st_dev) {
            ::close(fd);
            continue;
        }
        f.fd = fd;
        f.tempPath = name;
        break;
    }
    if (f.fd < 0) {
        fail(f, EEXIST);
        return false;
    }
    if (like) {
        // The replaced file keeps its owner and mode. Only root may give a file away; for
        // anyone else the new file is already theirs.
        if (::fchown(f.fd, like->st_uid, like->st_gid) != 0 && ::geteuid() == 0) fail(f, errno);
        if (::fchmod(f.fd, like->st_mode & 07777) != 0) fail(f, errno);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(f.fd, 0666 & ~mask) != 0) fail(f, errno);
    }
    if (f.error) {
        safeFileAbandon(f);
        return false;
    }
    return true;
}

bool safeFileWrite(SafeFile& f, const void* data, size_t len) {
    if (f.error || f.fd < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (len > 0) {
        ssize_t n = ::write(f.fd, p, len);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(f, errno);
            return false;
        }
        if (n == 0) {
            fail(f, ENOSPC);
            return false;
        }
        p += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

bool safeFileCommit(SafeFile& f) {
    if (f.fd < 0) return false;
    if (!f.error && ::fsync(f.fd) != 0) fail(f, errno);
    if (!f.error && ::rename(f.tempPath.c_str(), f.finalPath.c_str()) != 0) fail(f, errno);
    if (f.error) {
        safeFileAbandon(f);
        return false;
    }
    ::close(f.fd);
    f.fd = -1;
    f.tempPath.clear();
    // The rename itself reaches the disk with the folder.
    int dfd = ::open(folderOf(f.finalPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

void safeFileAbandon(SafeFile& f) {
    if (!f.tempPath.empty()) ::unlink(f.tempPath.c_str());
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
    f.tempPath.clear();
}

bool safeFileTarget(const std::string& path, bool streams, std::string& target, struct stat& st,
                    SafeTargetKind& kind, std::string& why) {
    std::string at = path;
    for (int hops = 0; hops < 40; ++hops) {
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno == ENOENT && at == path) {
                kind = SAFE_TARGET_NEW;
                target = path;
                return true;
            }
            why = errno == ENOENT ? std::string("it is a link to a file that does not exist")
                                  : std::string(std::strerror(errno));
            return false;
        }
        if (S_ISLNK(st.st_mode)) {
            if (st.st_uid != ::geteuid()) {
                why = "it is a link that belongs to another user; nothing was written";
                return false;
            }
            std::string to(4096, '\0');
            ssize_t n = ::readlink(at.c_str(), to.data(), to.size());
            if (n <= 0 || static_cast<size_t>(n) >= to.size()) {
                why = "the link cannot be read";
                return false;
            }
            to.resize(static_cast<size_t>(n));
            if (to[0] != '/') to = at.substr(0, at.rfind('/') + 1) + to;
            at = to;
            continue;
        }
        bool stream = S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode);
        if (!S_ISREG(st.st_mode) && !(streams && stream)) {
            why = "it is not a regular file";
            return false;
        }
        if (at != path && st.st_uid != ::geteuid() && !stream) {
            why = "it is a link to a file that belongs to another user; nothing was written";
            return false;
        }
        kind = stream ? SAFE_TARGET_STREAM : SAFE_TARGET_FILE;
        target = at;
        return true;
    }
    why = std::strerror(ELOOP);
    return false;
}

int anonymousTempFile() {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern =
        std::string(dir && dir[0] == '/' ? dir : "/tmp") + "/.mardex-spool-XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    ::unlink(pattern.c_str());
    return fd;
}
