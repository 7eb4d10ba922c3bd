#include "piped_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <gtest/gtest.h>

PipedRun::PipedRun(const ScratchDir& dir, const std::vector<std::string>& args) {
    const std::string path = dir.file("params.txt");
    if (mkfifo(path.c_str(), 0600) != 0) {
        ADD_FAILURE() << "could not make the named pipe " << path;
        return;
    }
    // Open for reading before the run starts, so that the run's open for
    // writing finds a reader and goes on at once.
    pipe_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (pipe_ < 0 || fcntl(pipe_, F_SETPIPE_SZ, static_cast<int>(sysconf(_SC_PAGESIZE))) < 0) {
        ADD_FAILURE() << "could not open the named pipe " << path << " as one page";
        return;
    }
    program_ = std::make_unique<StartedProgram>(QUARNEX_BINARY, dir, args, "quarnex");
    if (program_->pid() > 0)
        runEnded_ = static_cast<int>(syscall(SYS_pidfd_open, program_->pid(), 0));
    if (runEnded_ < 0) ADD_FAILURE() << "could not watch the run's end";
}

PipedRun::~PipedRun() {
    program_.reset();
    if (runEnded_ >= 0) close(runEnded_);
    if (pipe_ >= 0) close(pipe_);
}

bool PipedRun::readSome() {
    if (pipe_ < 0 || runEnded_ < 0) return false;
    for (;;) {
        // A pipe no writer has opened yet is neither readable nor closed, so
        // the run's end is watched too: a run that ends before it opens
        // "params.txt" never writes.
        pollfd waits[] = {{pipe_, POLLIN, 0}, {runEnded_, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            ADD_FAILURE() << "poll failed";
            return false;
        }
        if (waits[0].revents == 0) return false;
        char buffer[4096];
        const ssize_t got = read(pipe_, buffer, sizeof buffer);
        if (got > 0) {
            received_.append(buffer, static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) return false;
    }
}

bool PipedRun::readLines(std::size_t count) {
    while (static_cast<std::size_t>(std::count(received_.begin(), received_.end(), '\n')) < count)
        if (!readSome()) return false;
    return true;
}

void PipedRun::readToEnd() {
    while (readSome()) {
    }
}

RunResult PipedRun::wait() { return program_ ? program_->wait() : RunResult(); }

bool PipedRun::signal(int signal) const {
    return program_ && program_->pid() > 0 && kill(program_->pid(), signal) == 0;
}
