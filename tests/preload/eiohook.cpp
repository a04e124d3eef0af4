// Preloaded into mardex by the tests of failing reads: a read of the file named by
// MARDEX_TEST_EIO_FILE fails with EIO once MARDEX_TEST_EIO_AFTER bytes of it have been read,
// as a disk with a bad sector does. Every other file reads as usual.
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Target {
    bool set = false;
    dev_t dev = 0;
    ino_t ino = 0;
    long long after = 0;
};

const Target& target() {
    static Target t = [] {
        Target r;
        const char* file = std::getenv("MARDEX_TEST_EIO_FILE");
        const char* after = std::getenv("MARDEX_TEST_EIO_AFTER");
        struct stat st;
        if (file && after && ::stat(file, &st) == 0) {
            r.set = true;
            r.dev = st.st_dev;
            r.ino = st.st_ino;
            r.after = std::atoll(after);
        }
        return r;
    }();
    return t;
}

long long delivered = 0;

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static auto real = reinterpret_cast<ssize_t (*)(int, void*, size_t)>(dlsym(RTLD_NEXT, "read"));
    const Target& t = target();
    struct stat st;
    if (!t.set || ::fstat(fd, &st) != 0 || st.st_dev != t.dev || st.st_ino != t.ino)
        return real(fd, buffer, count);
    if (delivered >= t.after) {
        errno = EIO;
        return -1;
    }
    if (static_cast<long long>(count) > t.after - delivered)
        count = static_cast<size_t>(t.after - delivered);
    ssize_t n = real(fd, buffer, count);
    if (n > 0) delivered += n;
    return n;
}
