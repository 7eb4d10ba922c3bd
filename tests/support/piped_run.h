#ifndef TESTS_PIPED_RUN_H
#define TESTS_PIPED_RUN_H

// Holds a run of the built program at a point the test chooses, whatever the
// speed of the machine: "params.txt" is a named pipe that the test reads.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "e2e.h"

/// The built program run in `dir` with "params.txt" a named pipe of one page
/// that the test reads. The run's walk can get no further ahead of what the
/// test has read than the pipe holds, so a walk that writes more than that
/// beyond the test's last read is still under way, blocked or not, until the
/// test reads on.
class PipedRun {
public:
    /// Makes "params.txt" in `dir` a named pipe (there must be none) and starts
    /// the program with `args`.
    PipedRun(const ScratchDir& dir, const std::vector<std::string>& args);
    /// A run not waited for is killed and reaped.
    ~PipedRun();
    PipedRun(const PipedRun&) = delete;
    PipedRun& operator=(const PipedRun&) = delete;

    /// Reads until `count` whole lines have arrived in all; false when the
    /// run ended or closed the pipe first.
    bool readLines(std::size_t count);
    /// Reads until the run closes the pipe: everything it wrote has arrived.
    void readToEnd();
    /// What has arrived so far.
    const std::string& received() const { return received_; }
    /// Sends `signal` to the run; false when it could not be sent.
    bool signal(int signal) const;
    /// Waits for the run to end, as StartedProgram::wait.
    RunResult wait();

private:
    /// Reads what the pipe holds, waiting for it; false at the end of the run's
    /// writing (the pipe closed, or the run ended without opening it).
    bool readSome();

    int pipe_ = -1;
    int runEnded_ = -1;  // readable once the run has ended (a process file descriptor)
    std::string received_;
    std::unique_ptr<StartedProgram> program_;
};

#endif
