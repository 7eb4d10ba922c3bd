/*
 * Test support that runs a built program as a child process in a scratch directory and collects
 * its exit status and output. ScratchDir makes a unique directory under TMPDIR or /tmp, names
 * files in it and removes it with its contents when destroyed. StartedProgram forks; the child
 * takes /dev/null as input and two unnamed temporary files as output and error before exec, and
 * wait() reaps it and reads those files back. PermissionBound runs through setpriv when the tests
 * run as root, and runOn writes a database and a configuration before a standard run.
 */
#include "e2e.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace {

std::string temporaryRoot() {
    const char* root = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    return (root && *root) ? root : "/tmp";
}

// The text of a captured stream: an unnamed file the child wrote.
std::string captured(FILE* file) {
    std::string result;
    // The child's writes moved the shared file offset to the end, so reading must start again from
    // the beginning.
    std::rewind(file);
    char buffer[4096];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) result.append(buffer, got);
    return result;
}

[[noreturn]] void runChild(const std::string& binary, const ScratchDir& dir,
                           const std::vector<std::string>& args, const std::string& programName,
                           int outFd, int errFd) {
    int input = open("/dev/null", O_RDONLY);
    // A failure to redirect a stream or change directory ends the child with 127, the same status
    // as a failed execv.
    if (input < 0 || dup2(input, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 ||
        chdir(dir.path().c_str()) != 0)
        _exit(127);
    std::vector<char*> argv;
    // argv[0] is programName, which may differ from the binary's path.
    argv.push_back(const_cast<char*>(programName.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(binary.c_str(), argv.data());
    _exit(127);
}

}  // namespace

ScratchDir::ScratchDir() {
    std::string pattern = temporaryRoot() + "/quarnex-test-XXXXXX";
    // mkdtemp replaces XXXXXX in place, which is why the pattern's own buffer is passed and then
    // kept as the path.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    path_ = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::write(const std::string& name, const std::string& text) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << text;
    // close flushes, so checking the stream afterwards also catches a failed write.
    out.close();
    if (!out) ADD_FAILURE() << "could not write " << file(name);
}

std::string ScratchDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "could not read " << file(name);
        return std::string();
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool ScratchDir::exists(const std::string& name) const {
    struct stat info;
    // lstat does not follow links, so a dangling symbolic link counts as existing.
    return lstat(file(name).c_str(), &info) == 0;
}

std::vector<std::string> ScratchDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no set order; sorting makes the list comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void ScratchDir::writeDatabase(const std::string& name, const odbw::Database& database,
                               int version) const {
    odbw::writeOdb(file(name), database, version);
}

RunResult runQuarnex(const ScratchDir& dir, const std::vector<std::string>& args,
                     const std::string& programName) {
    return runProgram(QUARNEX_BINARY, dir, args, programName);
}

StartedProgram::StartedProgram(const std::string& binary, const ScratchDir& dir,
                               const std::vector<std::string>& args, const std::string& programName)
    : out_(std::tmpfile()), err_(std::tmpfile()) {
    if (!out_ || !err_) {
        ADD_FAILURE() << "could not create capture files";
        return;
    }
    std::fflush(nullptr);
    pid_ = fork();
    // When fork fails pid_ stays negative, so wait() returns the default result with status -1 and
    // the destructor kills nothing.
    if (pid_ < 0) ADD_FAILURE() << "fork failed";
    if (pid_ == 0) runChild(binary, dir, args, programName, fileno(out_), fileno(err_));
}

StartedProgram::~StartedProgram() {
    if (pid_ > 0) {
        // A child not waited for is killed outright and then reaped, with waitpid retried while a
        // signal interrupts it.
        kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (out_) std::fclose(out_);
    if (err_) std::fclose(err_);
}

RunResult StartedProgram::wait() {
    RunResult result;
    if (pid_ <= 0) return result;
    int status = 0;
    // An interrupted waitpid is retried; any other error fails the test and leaves the captures
    // unread.
    while (waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            ADD_FAILURE() << "waitpid failed";
            return result;
        }
    }
    // Clearing pid_ keeps the destructor from signalling a process already reaped, whose id could
    // be reused.
    pid_ = -1;
    if (WIFEXITED(status))
        result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.status = 128 + WTERMSIG(status);
    // The captures are read only after the child has ended, so they hold everything it wrote.
    result.out = captured(out_);
    result.err = captured(err_);
    return result;
}

RunResult runProgram(const std::string& binary, const ScratchDir& dir,
                     const std::vector<std::string>& args, const std::string& programName) {
    // The temporary is destroyed after wait() has cleared pid_, so its destructor only closes the
    // capture files.
    return StartedProgram(binary, dir, args, programName).wait();
}

namespace {
const char* const kSetpriv = "/usr/bin/setpriv";
}  // namespace

bool PermissionBound::stop(const std::string& probe, std::string& why) const {
    // Root passes file permissions unless setpriv can drop the capabilities that override them;
    // without setpriv the check cannot bind.
    if (geteuid() == 0 && access(kSetpriv, X_OK) != 0) {
        why = std::string("running as root and ") + kSetpriv + " is missing";
        return false;
    }
    // The probe runs under the same binding as the program; if it still succeeds, the permissions
    // do not hold here.
    if (bound("/bin/sh", {"-c", probe}).status == 0) {
        why = "the permissions do not stop \"" + probe + "\" here";
        return false;
    }
    return true;
}

RunResult PermissionBound::run(const std::vector<std::string>& args) const {
    return bound(QUARNEX_BINARY, args);
}

RunResult PermissionBound::bound(const std::string& program,
                                 const std::vector<std::string>& args) const {
    // A non-root run is already bound by the permissions and needs no wrapper.
    if (geteuid() != 0) return runProgram(program, dir_, args, program);
    // Removes dac_override and dac_read_search from the bounding set and clears the inheritable
    // set, so the program setpriv starts lacks both capabilities.
    std::vector<std::string> line = {"--bounding-set=-dac_override,-dac_read_search",
                                     "--inh-caps=-all", "--", program};
    line.insert(line.end(), args.begin(), args.end());
    return runProgram(kSetpriv, dir_, line, "setpriv");
}

std::string resultFileFailure(const ScratchDir& dir, const std::string& name,
                              const std::string& failure, int error) {
    // canonical gives the absolute path with symbolic links resolved, so the expected text does
    // not depend on how TMPDIR was written.
    return "**ERROR** result file " + name + " in " +
           std::filesystem::canonical(dir.path()).string() + " could not be " + failure + ": " +
           std::strerror(error) + "\n";
}

std::string configText(const std::vector<std::string>& lines) {
    std::string text = "ODB EXTRACTIONS\n";
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

RunResult runOn(const ScratchDir& dir, const odbw::Database& database,
                const std::vector<std::string>& lines) {
    dir.writeDatabase("model.odb", database);
    dir.write("config.txt", configText(lines));
    // The fixed names match the files written above.
    return runQuarnex(dir, {"-odb", "model.odb", "-config", "config.txt"});
}
