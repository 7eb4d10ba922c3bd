#ifndef TESTS_E2E_H
#define TESTS_E2E_H

// Runs the built program in a fresh scratch directory and captures what it
// leaves behind.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "odb_Writer.h"

/// A fresh temporary directory, removed with everything in it at the end.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    void write(const std::string& name, const std::string& text) const;
    /// The file's bytes; fails the test when it can't be read.
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;
    /// The names the directory holds, sorted.
    std::vector<std::string> entries() const;
    /// Writes `database` as `name` in format `version`.
    void writeDatabase(const std::string& name, const odbw::Database& database,
                       int version = odbw::kCurrentVersion) const;

private:
    std::string path_;
};

struct RunResult {
    int status = -1;  // exit status, or 128 + signal number
    std::string out;  // standard output
    std::string err;  // standard error
};

/// A program started in `dir` with `args` (argv[1] on; argv[0] is
/// `programName`), no standard input, and its standard output and error
/// captured; it runs alongside the test until wait().
class StartedProgram {
public:
    StartedProgram(const std::string& binary, const ScratchDir& dir,
                   const std::vector<std::string>& args, const std::string& programName);
    /// A program not waited for is killed and reaped.
    ~StartedProgram();
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    /// Its process id; -1 when it could not be started (the test has failed).
    pid_t pid() const { return pid_; }
    /// Waits for it to end: its status and what it wrote.
    RunResult wait();

private:
    FILE* out_;
    FILE* err_;
    pid_t pid_ = -1;
};

/// Runs the built program with `args` (argv[1] on; argv[0] is `programName`)
/// in `dir`, with no standard input.
RunResult runQuarnex(const ScratchDir& dir, const std::vector<std::string>& args,
                     const std::string& programName = "quarnex");

/// Runs `binary` the way runQuarnex runs the program.
RunResult runProgram(const std::string& binary, const ScratchDir& dir,
                     const std::vector<std::string>& args, const std::string& programName);

/// Runs in a scratch directory bound by file permissions, also when the tests
/// run as root: then without the capabilities that override them (setpriv).
class PermissionBound {
public:
    explicit PermissionBound(const ScratchDir& dir) : dir_(dir) {}

    /// Whether the permissions make the shell command `probe` fail; when they
    /// don't (or can't be made to bind here), false with the reason in `why`.
    bool stop(const std::string& probe, std::string& why) const;
    /// Runs the program in the directory as runQuarnex does, bound.
    RunResult run(const std::vector<std::string>& args) const;

private:
    RunResult bound(const std::string& program, const std::vector<std::string>& args) const;

    const ScratchDir& dir_;
};

/// The program's report, on standard error, of the result file `name` in
/// `dir` that could not be `failure` ("written", "removed") for the system's
/// reason `error` (an errno value): the file, the absolute directory, the reason.
std::string resultFileFailure(const ScratchDir& dir, const std::string& name,
                              const std::string& failure, int error);

/// "ODB EXTRACTIONS\n" followed by each line and "\n".
std::string configText(const std::vector<std::string>& lines);

/// Writes `database` as "model.odb" and `configText(lines)` as "config.txt" in
/// `dir`, runs "-odb model.odb -config config.txt" and returns the result.
RunResult runOn(const ScratchDir& dir, const odbw::Database& database,
                const std::vector<std::string>& lines);

#endif
