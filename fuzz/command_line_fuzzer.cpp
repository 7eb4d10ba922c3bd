// Arbitrary bytes as a command line: split at NUL and line-break bytes into
// the argument vector (the first element is the program's name, which the
// program scans too). Each input runs the program's own main in a forked
// child in a scratch directory that holds a small database ("model.odb"), the
// same database in the older version ("older.odb") and a configuration
// ("config.txt"). The child must end by exit() with status 0 or 1 within a
// few seconds; a signal, another status or a hang is a crash of this target.
//
// The child's coverage does not reach the fuzzer, so this target mutates its
// seeds blindly; the command line is small enough for that.

#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "odb_Writer.h"
#include "scratch.h"
#include "seed_database.h"

/// The program's main, compiled into this target under another name.
int quarnexMain(int argc, char** argv);

namespace {

// Long enough for the seed database on a slow machine, short enough to
// report a hang while a fuzzing run lasts.
constexpr unsigned kChildSeconds = 10;
// The child's standard error, shown when it fails: a sanitizer's report lands there.
const char* const kChildErrors = "stderr.txt";
// The status of a child that a sanitizer stopped; the sanitizers' own default
// is 1, which would pass for one of the program's statuses.
constexpr int kSanitizerStatus = 99;

void prepareDirectory() {
    const std::string& dir = scratchDirectory();
    odbw::writeOdb(dir + "/model.odb", seedDatabase());
    odbw::writeOdb(dir + "/older.odb", seedDatabase(), odbw::kOlderVersion);
    const std::string config = "ODB EXTRACTIONS\nEXTRACT_MASS\nEXTRACT_HISTORY\nMINMAX_HISTORY\n"
                               "EXTRACT_ALL\nEXTRACT_FIELD_SETS\nEXTRACT_FIELD_COMPONENTS\n"
                               "ENGINEERING_MAX\nENGINEERING_MIN\nTENSOR_INVARIANTS\n"
                               "PERCENTAGE=10\n";
    writeScratchFile("config.txt", reinterpret_cast<const uint8_t*>(config.data()), config.size());
}

// What a run leaves behind goes before the next one, so each run starts alike.
void clearResults() {
    std::error_code ignored;
    for (const char* name : {"params.txt", "paramsdone.txt", "upgradedOdb.odb", kChildErrors})
        std::filesystem::remove_all(scratchDirectory() + "/" + name, ignored);
}

std::vector<std::string> splitArguments(const uint8_t* data, size_t size) {
    std::vector<std::string> elements;
    std::string current;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0' || data[i] == '\n') {
            elements.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (!current.empty() || elements.empty()) elements.push_back(current);
    return elements;
}

// Ends the child with the status the program gave exit(), after the
// program's own at-exit work but before the fuzzer's, which would report the
// exit as a failure of this process.
void endChild(int status, void*) { _exit(status); }

[[noreturn]] void runChild(std::vector<std::string>& elements) {
    const std::string errors = scratchDirectory() + "/" + kChildErrors;
    int quiet = open("/dev/null", O_RDWR);
    int errorFile = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (quiet < 0 || errorFile < 0 || dup2(quiet, 0) < 0 || dup2(quiet, 1) < 0 ||
        dup2(errorFile, 2) < 0 || chdir(scratchDirectory().c_str()) != 0)
        _exit(126);
    __sanitizer_set_death_callback([] { _exit(kSanitizerStatus); });
    alarm(kChildSeconds);
    std::vector<char*> argv;
    for (std::string& element : elements) argv.push_back(element.data());
    argv.push_back(nullptr);
    on_exit(endChild, nullptr);
    std::exit(quarnexMain(static_cast<int>(elements.size()), argv.data()));
}

[[noreturn]] void failWith(const std::string& what) {
    std::ifstream errors(scratchDirectory() + "/" + kChildErrors);
    std::cerr << errors.rdbuf() << "quarnex " << what << "\n";
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    prepareDirectory();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> elements = splitArguments(data, size);
    clearResults();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) std::abort();
    if (child == 0) runChild(elements);
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) std::abort();
    if (WIFSIGNALED(status))
        failWith("ended by signal " + std::to_string(WTERMSIG(status)) +
                 (WTERMSIG(status) == SIGALRM ? " (a hang)" : ""));
    if (WEXITSTATUS(status) > 1) failWith("ended with status " + std::to_string(WEXITSTATUS(status)));
    return 0;
}
