#include "guarded_check.h"

#include <fcntl.h>
#include <hdf5.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdio>

#include "odb_Exception.h"
#include "read_ahead.h"

namespace odb_detail {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

/// Room for the verdict: a message naming a file and a member.
constexpr size_t kVerdictReserve = 8192;
/// The least time between two heartbeats on the pipe.
constexpr milliseconds kHeartbeatInterval(100);
/// The longest the waiting process sleeps between two looks at the child.
constexpr milliseconds kLongestWait(1000);

// The child's pipe speaks in bytes: any number of heartbeats, then one verdict.
constexpr char kAlive = '.';
constexpr char kPassed = 'P';  // followed by the check's number
constexpr char kFailed = 'F';  // followed by the message

/// How a wait for the child's verdict ended.
enum class Ending { kVerdict, kLost, kNoProgress, kTooLong };

/// The child's heartbeat, while this process is a check's child.
const Heartbeat* childHeartbeat = nullptr;

[[noreturn]] void failDamaged(const std::string& path, const std::string& why) {
    throw odb_Exception(odb_String(path + ": damaged database file (" + why + ")"));
}

[[noreturn]] void failUnchecked(const std::string& path, const std::string& why) {
    throw odb_Exception(odb_String(path + ": cannot be checked (" + why + ")"));
}

/// A limit as the messages give it: in hours when it is whole hours.
std::string shown(std::chrono::seconds limit) {
    const long long seconds = limit.count();
    if (seconds >= 3600 && seconds % 3600 == 0) return std::to_string(seconds / 3600) + " h";
    return std::to_string(seconds) + " s";
}

void writeAll(int fd, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

/// The child's side: runs the check and writes its verdict. Leaves by _exit,
/// so that neither the parent's at-exit handlers nor its unflushed stream
/// buffers run here; standard error goes nowhere, as whatever the library or
/// a sanitizer may print about the damage belongs to the verdict.
[[noreturn]] void runChild(int fd, const std::function<int(const Heartbeat&)>& check) {
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    auto last = Clock::now();
    const Heartbeat heartbeat = [fd, &last] {
        const auto now = Clock::now();
        if (now - last < kHeartbeatInterval) return;
        last = now;
        writeAll(fd, &kAlive, 1);
    };
    childHeartbeat = &heartbeat;
    std::string verdict;
    try {
        verdict = kPassed + std::to_string(check(heartbeat));
    } catch (const odb_Exception& error) {
        verdict = kFailed + std::string(error.message().CStr());
    } catch (...) {
        verdict.clear();  // no verdict: the parent reports the file as damaged
    }
    writeAll(fd, verdict.data(), verdict.size());
    _exit(0);
}

/// The processor time the child has used, by its CPU clock; zero when the
/// clock can't be read.
nanoseconds usedBy(clockid_t clock) {
    timespec used{};
    if (clock_gettime(clock, &used) != 0) return nanoseconds(0);
    return std::chrono::seconds(used.tv_sec) + nanoseconds(used.tv_nsec);
}

/// How long to sleep before the next look at the child: what is left of its
/// processor time (its clock runs no faster than the wall clock, the child
/// having one thread), within 10 ms and kLongestWait.
int waitMilliseconds(nanoseconds left) {
    return static_cast<int>(
        std::clamp<long long>(duration_cast<milliseconds>(left).count(), 10, kLongestWait.count()));
}

/// Reads the child's pipe to its end, keeping the verdict without the
/// heartbeats in `verdict` (made and reserved in runChecked before any fork:
/// reading it must allocate nothing, so that this process repeats the check
/// on the heap the child had), unless the child runs past a limit first.
Ending readVerdict(pid_t child, int fd, std::string& verdict) {
    const CheckLimits limits = checkLimits();
    clockid_t clock;
    if (clock_getcpuclockid(child, &clock) != 0) clock = -1;
    const auto started = Clock::now();
    nanoseconds beatAt = usedBy(clock);
    char buffer[4096];
    for (;;) {
        const nanoseconds sinceBeat = usedBy(clock) - beatAt;
        if (sinceBeat > limits.processorTime) return Ending::kNoProgress;
        if (Clock::now() - started > limits.wallClock) return Ending::kTooLong;
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, waitMilliseconds(limits.processorTime - sinceBeat));
        if (ready < 0 && errno != EINTR) return Ending::kLost;
        if (ready <= 0) continue;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Ending::kVerdict;
        for (ssize_t i = 0; i < n; ++i) {
            const bool heartbeat = verdict.empty() && buffer[i] == kAlive;
            if (heartbeat) beatAt = usedBy(clock);
            if (!heartbeat && verdict.size() < verdict.capacity()) verdict.push_back(buffer[i]);
        }
    }
}

/// Waits for the child to end and gives its wait status.
int reap(pid_t child) {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

/// glibc's own bound of the small chunks it keeps apart, unmerged.
constexpr int kFastChunkBound = 64 * sizeof(size_t) / 4;

/// Makes this process fit to be copied: no thread but this one, nothing
/// buffered in its streams, and the heap's free memory merged. Work before a
/// check (the upgrade's copy above all) leaves tens of thousands of free
/// chunks among blocks that the library keeps on its free lists; the child's
/// first large allocation then sorted every one of them, writing into each
/// page of the heap, and each such write copies a page it shares with this
/// process: the check of an upgraded database ran 35 to 60 times slower than
/// in a fresh run. So the library's free lists are emptied and the heap's
/// free chunks merged (glibc merges them first for any mallopt), keeping the
/// memory in the heap for the field outputs that follow. Done before the
/// fork, so the child and this process start alike.
void prepareFork() {
    ReadAhead::endEveryWorker();
    H5garbage_collect();
#ifdef __GLIBC__
    mallopt(M_MXFAST, kFastChunkBound);
#endif
    std::fflush(nullptr);
}

/// The number of a verdict of kPassed; false for any other verdict. Reads it
/// without allocating (see readVerdict).
bool passedNumber(const std::string& verdict, int& number) {
    if (verdict.size() < 2 || verdict[0] != kPassed) return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(verdict.c_str() + 1, &end, 10);
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX) return false;
    number = static_cast<int>(value);
    return true;
}

int runChecked(const std::string& path, const std::function<int(const Heartbeat&)>& check) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) failUnchecked(path, "no process could be started for it");
    // Made once and never freed, before any fork: the caller's repetition
    // must start from the heap the child had.
    static std::string& verdict = *[] {
        std::string* made = new std::string;
        made->reserve(kVerdictReserve);
        return made;
    }();
    verdict.clear();
    prepareFork();
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        failUnchecked(path, "no process could be started for it");
    }
    if (child == 0) {
        close(fds[0]);
        runChild(fds[1], check);
    }
    close(fds[1]);
    const Ending ending = readVerdict(child, fds[0], verdict);
    close(fds[0]);
    if (ending != Ending::kVerdict) kill(child, SIGKILL);
    const int status = reap(child);
    if (ending == Ending::kNoProgress)
        failDamaged(path, "reading its structure made no progress in " +
                              shown(checkLimits().processorTime) + " of processor time");
    if (ending == Ending::kTooLong)
        failUnchecked(
            path, "the check of its structure took longer than " + shown(checkLimits().wallClock));
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (exited && !verdict.empty() && verdict[0] == kFailed)
        throw odb_Exception(odb_String(verdict.c_str() + 1));
    int number = 0;
    if (!exited || !passedNumber(verdict, number))
        failDamaged(path, "its structure could not be read safely");
    return number;
}

}  // namespace

void runGuardedCheck(const std::string& path, const std::function<void(const Heartbeat&)>& check) {
    runGuardedNumber(path, [&check](const Heartbeat& heartbeat) {
        check(heartbeat);
        return 0;
    });
}

std::optional<int> runGuardedNumber(const std::string& path,
                                    const std::function<int(const Heartbeat&)>& check) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return std::nullopt;
    if (!S_ISREG(status.st_mode))
        throw odb_Exception(odb_String(path + ": is not a regular file, not a database file"));
    return runChecked(path, check);
}

void checkProgress() {
    if (childHeartbeat) (*childHeartbeat)();
}

CheckLimits& checkLimits() {
    static CheckLimits limits;
    return limits;
}

}  // namespace odb_detail
