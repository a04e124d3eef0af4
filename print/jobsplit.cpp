// Worker processes for a long job. A worker is a fork of the job at the moment its serial
// numbers are claimed, so it prints exactly what the job itself would on its pages; it tells
// its progress through a pipe and ends without running the program's exit handlers (the
// profile, the lock and the printer belong to the job).
#include "print/jobsplit.h"

#include <algorithm>
#include <cstdint>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

int workerIndex = -1;
int workerProgressFd = -1;

// One progress message: the worker and its pages done, small enough to be written at once.
struct Progress {
    int32_t worker;
    int32_t pages;
};

std::string tempBase() {
    const char* t = std::getenv("TMPDIR");
    return t && *t == '/' ? t : "/tmp";
}

void removeFolder(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                unlink((dir + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(dir.c_str());
}

// Removes the parts folders of this user that no running job holds (left by a job that was
// killed).
void sweepStaleFolders() {
    std::string base = tempBase();
    DIR* d = opendir(base.c_str());
    if (!d) return;
    while (dirent* e = readdir(d)) {
        if (std::strncmp(e->d_name, "mardex-parts-", 13) != 0) continue;
        std::string dir = base + "/" + e->d_name;
        struct stat st {};
        if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) continue;
        int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) removeFolder(dir);
        close(fd);
    }
    closedir(d);
}

std::string tempFolder() {
    std::string tmpl = tempBase() + "/mardex-parts-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data())) return std::string();
    return std::string(buf.data());
}

void stopAll(JobSplit& s, int sig) {
    for (pid_t p : s.workers)
        if (p > 0) kill(p, sig);
}

void readProgress(JobSplit& s) {
    Progress msg[64];
    for (;;) {
        ssize_t n = read(s.progressRead, msg, sizeof msg);
        if (n <= 0) return;
        for (size_t k = 0; k < static_cast<size_t>(n) / sizeof(Progress); ++k)
            if (msg[k].worker >= 0 && static_cast<size_t>(msg[k].worker) < s.pagesDone.size())
                s.pagesDone[static_cast<size_t>(msg[k].worker)] = msg[k].pages;
    }
}

} // namespace

bool startWorkers(JobSplit& s, long pages, int workers, const PrintRange& print) {
    s = JobSplit();
    s.pages = pages;
    sweepStaleFolders();
    s.folder = tempFolder();
    if (s.folder.empty()) return false;
    s.folderLock = open(s.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s.folderLock >= 0) flock(s.folderLock, LOCK_EX);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        removeParts(s);
        return false;
    }
    // Workers never wait for the job to read: a message that finds the pipe full is dropped,
    // and the next one carries the count on.
    fcntl(fds[1], F_SETFL, O_NONBLOCK);
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    s.progressRead = fds[0];
    s.pagesDone.assign(static_cast<size_t>(workers), 0);
    std::fflush(nullptr);
    const pid_t parent = getpid();
    for (int k = 0; k < workers; ++k) {
        long first = pages * k / workers, end = pages * (k + 1) / workers;
        char name[32];
        std::snprintf(name, sizeof name, "/part-%03d.pdf", k);
        s.parts.push_back(s.folder + name);
        pid_t pid = fork();
        if (pid == 0) {
            // A worker does not outlive the job: killed with it, it leaves nothing running.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            close(fds[0]);
            workerIndex = k;
            workerProgressFd = fds[1];
            bool ok = print(first, end, s.parts.back());
            _exit(ok ? 0 : 1);
        }
        if (pid < 0) {
            close(fds[1]);
            stopAll(s, SIGKILL);
            finishWorkers(
                s, [] { return true; }, nullptr);
            removeParts(s);
            return false;
        }
        s.workers.push_back(pid);
    }
    close(fds[1]);
    return true;
}

bool finishWorkers(JobSplit& s, const std::function<bool()>& stop,
                   const std::function<void(long, long)>& progress) {
    bool ok = true, stopped = false;
    size_t running =
        std::count_if(s.workers.begin(), s.workers.end(), [](pid_t p) { return p > 0; });
    long shown = -1;
    while (running > 0) {
        if (!stopped && stop && stop()) {
            stopAll(s, SIGTERM);
            stopped = true;
            ok = false;
        }
        pollfd pfd{s.progressRead, POLLIN, 0};
        poll(&pfd, 1, 100);
        readProgress(s);
        long done = 0;
        for (long d : s.pagesDone)
            done += d;
        if (progress && done != shown) progress(done, s.pages);
        shown = done;
        for (pid_t& p : s.workers) {
            if (p <= 0) continue;
            int status = 0;
            pid_t r = waitpid(p, &status, WNOHANG);
            if (r == 0 || (r < 0 && errno == EINTR)) continue;
            p = -1;
            --running;
            // A worker that failed or was killed spoils the whole document: the others stop.
            if (r < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                ok = false;
                if (!stopped) stopAll(s, SIGTERM);
                stopped = true;
            }
        }
    }
    if (s.progressRead >= 0) close(s.progressRead);
    s.progressRead = -1;
    return ok;
}

void removeParts(JobSplit& s) {
    // A part a killed worker left half-written is a hidden temporary file of the folder.
    if (!s.folder.empty()) removeFolder(s.folder);
    if (s.folderLock >= 0) close(s.folderLock);
    s.folderLock = -1;
    s.parts.clear();
    s.folder.clear();
}

void reportWorkerPages(long pages) {
    if (workerProgressFd < 0) return;
    Progress msg{workerIndex, static_cast<int32_t>(pages)};
    ssize_t r = write(workerProgressFd, &msg, sizeof msg);
    (void)r;
}
