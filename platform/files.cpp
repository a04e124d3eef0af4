// Files as handles on buffered readers: _lread copies out of a block read ahead, so reading
// one byte per call stays cheap on big files.
#include "platform/files.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kBlock = 64 * 1024;

struct OpenFile {
    int fd = -1;
    bool writable = false;
    bool regular = false;
    std::unique_ptr<char[]> buffer{new char[kBlock]};
    size_t have = 0;     // bytes in buffer
    size_t at = 0;       // next byte of buffer to hand out
    off_t bufferPos = 0; // file position of buffer[0]
};

std::map<HFILE, OpenFile> openFiles;
HFILE nextHandle = 5;
const volatile std::sig_atomic_t* interruptFlag = nullptr;

bool interrupted() { return interruptFlag && *interruptFlag; }

// A hole of a sparse file at the read position fills the block with zeros without asking the
// kernel for it page by page (which would also fill the page cache with zeros); 0 when the
// position holds data or is the end of the file.
size_t readHole(OpenFile* f) {
    off_t pos = f->bufferPos, until;
    off_t data = ::lseek(f->fd, pos, SEEK_DATA);
    struct stat st;
    if (data >= 0)
        until = data;
    else if (errno == ENXIO && fstat(f->fd, &st) == 0)
        until = st.st_size;
    else
        until = pos;
    size_t n = until > pos
                   ? static_cast<size_t>(std::min<off_t>(until - pos, static_cast<off_t>(kBlock)))
                   : 0;
    ::lseek(f->fd, pos + static_cast<off_t>(n), SEEK_SET);
    if (n) std::memset(f->buffer.get(), 0, n);
    return n;
}

OpenFile* find(HFILE h) {
    auto it = openFiles.find(h);
    return it == openFiles.end() ? nullptr : &it->second;
}

} // namespace

HFILE _lopen(LPCSTR path, int mode) {
    if (!path) return HFILE_ERROR;
    int flags = (mode & 3) == OF_WRITE ? O_WRONLY : (mode & 3) == OF_READWRITE ? O_RDWR : O_RDONLY;
    int fd;
    // Opening a FIFO waits for its writer; a signal that asks to stop ends the wait.
    do
        fd = interrupted() ? -1 : ::open(path, flags | O_CLOEXEC);
    while (fd < 0 && errno == EINTR && !interrupted());
    if (interrupted() && fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (fd < 0) {
        if (interrupted()) errno = EINTR;
        return HFILE_ERROR;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return HFILE_ERROR;
    }
    HFILE h = nextHandle++;
    OpenFile& f = openFiles[h];
    f.fd = fd;
    f.writable = flags != O_RDONLY;
    f.regular = S_ISREG(st.st_mode);
    return h;
}

UINT _lread(HFILE file, void* buffer, UINT count) {
    OpenFile* f = find(file);
    if (!f || (!buffer && count)) return static_cast<UINT>(HFILE_ERROR);
    char* out = static_cast<char*>(buffer);
    // The one-byte read of a line reader, from the block already read: one copy, no call.
    if (count == 1 && f->at < f->have) {
        *out = f->buffer[f->at++];
        return 1;
    }
    UINT done = 0;
    while (done < count) {
        if (f->at == f->have) {
            f->bufferPos += static_cast<off_t>(f->have);
            f->have = f->at = 0;
            ssize_t n = f->regular && !interrupted() ? static_cast<ssize_t>(readHole(f)) : 0;
            if (n == 0) {
                do
                    n = interrupted() ? -1 : ::read(f->fd, f->buffer.get(), kBlock);
                while (n < 0 && errno == EINTR && !interrupted());
            }
            if (n < 0 && interrupted()) errno = EINTR;
            if (n < 0) return done ? done : static_cast<UINT>(HFILE_ERROR);
            if (n == 0) break;
            f->have = static_cast<size_t>(n);
        }
        size_t take = std::min(static_cast<size_t>(count - done), f->have - f->at);
        std::memcpy(out + done, f->buffer.get() + f->at, take);
        f->at += take;
        done += static_cast<UINT>(take);
    }
    return done;
}

int64_t _llseek(HFILE file, int64_t offset, int origin) {
    OpenFile* f = find(file);
    if (!f) return -1;
    off_t current = f->bufferPos + static_cast<off_t>(f->at);
    off_t target;
    if (origin == SEEK_FROM_START)
        target = offset;
    else if (origin == SEEK_FROM_CURRENT)
        target = current + offset;
    else if (origin == SEEK_FROM_END) {
        struct stat st;
        // A stream has no end to seek to (its st_size means nothing).
        if (fstat(f->fd, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
        target = st.st_size + offset;
    } else
        return -1;
    if (target < 0) return -1;
    // Inside the block already read: just move within it.
    if (target >= f->bufferPos && target <= f->bufferPos + static_cast<off_t>(f->have)) {
        f->at = static_cast<size_t>(target - f->bufferPos);
        return static_cast<int64_t>(target);
    }
    if (::lseek(f->fd, target, SEEK_SET) < 0) return -1;
    f->bufferPos = target;
    f->have = f->at = 0;
    return static_cast<int64_t>(target);
}

HFILE _lclose(HFILE file) {
    auto it = openFiles.find(file);
    if (it == openFiles.end()) return HFILE_ERROR;
    ::close(it->second.fd);
    openFiles.erase(it);
    return 0;
}

void FileSetInterruptFlag(const volatile std::sig_atomic_t* flag) { interruptFlag = flag; }

UINT GetSystemDirectory(LPSTR buf, UINT size) {
    QByteArray home = QDir::homePath().toLocal8Bit();
    if (!buf || size == 0) return static_cast<UINT>(home.size()) + 1;
    UINT n = std::min(static_cast<UINT>(home.size()), size - 1);
    std::memcpy(buf, home.constData(), n);
    buf[n] = 0;
    return n;
}
