// A long print job shared among worker processes: each prints a range of the job's pages into
// a part file of a private folder, the parts are joined into one document afterwards.
#pragma once

#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

struct JobSplit {
    std::string folder;             // the parts' private folder
    std::vector<std::string> parts; // one per worker, in page order
    std::vector<pid_t> workers;
    std::vector<long> pagesDone; // the last count each worker reported
    long pages = 0;
    int progressRead = -1;
    int folderLock = -1; // held while the parts are in use; a sweep skips a folder it holds
};

// Prints pages [first, end) into part; true when the part was written whole.
using PrintRange = std::function<bool(long first, long end, const std::string& part)>;

// Starts workers processes over the job's pages (each process a copy of this one at this
// moment: the loaded list, the claimed serial numbers, the font). False, with nothing left
// running, when the folder or a process cannot be made.
bool startWorkers(JobSplit& split, long pages, int workers, const PrintRange& print);
// Waits for every worker, passing the pages done so far to progress. Stops them all when stop
// answers true or one of them fails or is killed. True when every part was written.
bool finishWorkers(JobSplit& split, const std::function<bool()>& stop,
                   const std::function<void(long done, long pages)>& progress);
// Removes the parts and their folder.
void removeParts(JobSplit& split);

// In a worker: the pages it has printed so far, for the progress line (nothing elsewhere).
void reportWorkerPages(long pages);
