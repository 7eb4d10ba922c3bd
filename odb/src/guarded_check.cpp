#include "guarded_check.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>

#include "odb_Exception.h"

namespace odb_detail {

namespace {

/// How long the child may go without a heartbeat; a legitimate check sends
/// one for every object, however large the file.
constexpr int kIdleLimitSeconds = 10;
/// Room for the verdict: a message naming a file and a member.
constexpr size_t kVerdictReserve = 8192;
/// The least time between two heartbeats on the pipe.
constexpr std::chrono::milliseconds kHeartbeatInterval(100);

// The child's pipe speaks in bytes: any number of heartbeats, then one verdict.
constexpr char kAlive = '.';
constexpr char kPassed = 'P';
constexpr char kFailed = 'F';  // followed by the message

[[noreturn]] void failDamaged(const std::string& path, const std::string& why) {
    throw odb_Exception(odb_String(path + ": damaged database file (" + why + ")"));
}

[[noreturn]] void failUnchecked(const std::string& path) {
    throw odb_Exception(
        odb_String(path + ": cannot be checked (no process could be started for it)"));
}

void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

/// The child's side: runs the check and writes its verdict. Leaves by _exit,
/// so that neither the parent's at-exit handlers nor its unflushed stream
/// buffers run here; standard error goes nowhere, as whatever the library or
/// a sanitizer may print about the damage belongs to the verdict.
[[noreturn]] void runChild(int fd, const std::function<void(const Heartbeat&)>& check) {
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) dup2(quiet, STDERR_FILENO);
    auto last = std::chrono::steady_clock::now();
    const Heartbeat heartbeat = [fd, &last] {
        const auto now = std::chrono::steady_clock::now();
        if (now - last < kHeartbeatInterval) return;
        last = now;
        writeAll(fd, std::string(1, kAlive));
    };
    std::string verdict(1, kPassed);
    try {
        check(heartbeat);
    } catch (const odb_Exception& error) {
        verdict = kFailed + std::string(error.message().CStr());
    } catch (...) {
        verdict.clear();  // no verdict: the parent reports the file as damaged
    }
    writeAll(fd, verdict);
    _exit(0);
}

/// Reads the child's pipe to its end, keeping the verdict without the
/// heartbeats in `verdict` (of static storage: reading it must allocate
/// nothing, see the header); false when the child stayed silent too long.
bool readVerdict(int fd, std::string& verdict) {
    char buffer[4096];
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, kIdleLimitSeconds * 1000);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        for (ssize_t i = 0; i < n; ++i) {
            const bool heartbeat = verdict.empty() && buffer[i] == kAlive;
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

void runChecked(const std::string& path, const std::function<void(const Heartbeat&)>& check) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) failUnchecked(path);
    // Made once and never freed, before any fork: the caller's repetition
    // must start from the heap the child had.
    static std::string& verdict = *[] {
        std::string* made = new std::string;
        made->reserve(kVerdictReserve);
        return made;
    }();
    verdict.clear();
    // The child gets a copy of every stream buffer: emptied first, nothing
    // the program has written can come out twice, however the child ends.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        failUnchecked(path);
    }
    if (child == 0) {
        close(fds[0]);
        runChild(fds[1], check);
    }
    close(fds[1]);
    const bool finished = readVerdict(fds[0], verdict);
    close(fds[0]);
    if (!finished) kill(child, SIGKILL);
    const int status = reap(child);
    if (!finished)
        failDamaged(path, "reading its structure made no progress for " +
                              std::to_string(kIdleLimitSeconds) + " s");
    const bool exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (exited && !verdict.empty() && verdict[0] == kFailed)
        throw odb_Exception(odb_String(verdict.c_str() + 1));
    if (!exited || verdict.size() != 1 || verdict[0] != kPassed)
        failDamaged(path, "its structure could not be read safely");
}

}  // namespace

void runGuardedCheck(const std::string& path,
                     const std::function<void(const Heartbeat&)>& check) {
    struct stat status;
    if (stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return;
    if (!S_ISREG(status.st_mode))
        throw odb_Exception(odb_String(path + ": is not a regular file, not a database file"));
    runChecked(path, check);
}

}  // namespace odb_detail
