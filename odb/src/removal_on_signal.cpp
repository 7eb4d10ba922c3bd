#include "removal_on_signal.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace odb_detail {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];

// The handler may use only what a signal may interrupt safely: a path in a
// buffer of its own, the handling to give back, and system calls.
char removedPath[PATH_MAX];
struct sigaction earlier[kSignalCount];
bool installed[kSignalCount];
std::atomic<bool> inUse{false};

int indexOf(int signal) {
    for (int i = 0; i < kSignalCount; ++i)
        if (kSignals[i] == signal) return i;
    return -1;
}

// Removes the file, then gives the signal its earlier handling and sends it
// again: once this returns it is delivered, so that by default the process
// ends by the signal and its parent sees which.
void removeAndResend(int signal) {
    const int saved = errno;
    unlink(removedPath);
    const int index = indexOf(signal);
    if (index >= 0) sigaction(signal, &earlier[index], nullptr);
    raise(signal);
    errno = saved;
}

}  // namespace

void RemovalOnSignal::arm(const std::string& path) {
    if (armed_ || path.size() >= sizeof removedPath || inUse.exchange(true)) return;
    std::memcpy(removedPath, path.c_str(), path.size() + 1);
    struct sigaction handler {};
    handler.sa_handler = removeAndResend;
    // One signal at a time: the first to come does the removal.
    sigemptyset(&handler.sa_mask);
    for (int signal : kSignals) sigaddset(&handler.sa_mask, signal);
    for (int i = 0; i < kSignalCount; ++i) {
        installed[i] = sigaction(kSignals[i], nullptr, &earlier[i]) == 0 &&
                       earlier[i].sa_handler != SIG_IGN &&
                       sigaction(kSignals[i], &handler, nullptr) == 0;
    }
    armed_ = true;
}

void RemovalOnSignal::disarm() {
    if (!armed_) return;
    for (int i = 0; i < kSignalCount; ++i)
        if (installed[i]) sigaction(kSignals[i], &earlier[i], nullptr);
    armed_ = false;
    inUse.store(false);
}

}  // namespace odb_detail
