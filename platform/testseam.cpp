/*
 * Keeps scripted answers and a log in shared state; taking and recording need the switch on,
 * queueing does not.
 */
#include "platform/testseam.h"

#include <deque>

namespace {
bool enabled = false;
std::deque<SeamAnswer> answers;
std::vector<SeamShown> shownLog;
} // namespace

void SeamEnable(bool on) { enabled = on; }
bool SeamEnabled() { return enabled; }
void SeamQueue(const SeamAnswer& answer) { answers.push_back(answer); }

bool SeamTake(SeamKind kind, SeamAnswer& answer) {
    if (!enabled) return false;
    // Answers of other kinds stay queued: with MessageBox then Dialog waiting, a request for
    // Dialog takes the second.
    for (auto it = answers.begin(); it != answers.end(); ++it)
        if (it->kind == kind) {
            answer = *it;
            answers.erase(it);
            return true;
        }
    return false;
}

void SeamRecord(const SeamShown& shown) {
    if (enabled) shownLog.push_back(shown);
}
const std::vector<SeamShown>& SeamLog() { return shownLog; }
// Leaves the switch as it was.
void SeamReset() {
    answers.clear();
    shownLog.clear();
}
