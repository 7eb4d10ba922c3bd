#include "run_lock.h"

#ifdef _WIN32

// Windows has no advisory lock on a directory; its builds go without.
void lockWorkingDirectory() {}

#else

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

const char* const kCannotLock = " could not be locked";

// The directory as the user can find it again, even when the run was started
// through a relative or linked path.
std::string shownDirectory() {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    return error ? std::string(".") : directory.string();
}

[[noreturn]] void failLock(const char* why) {
    std::cerr << "**ERROR** working directory " << shownDirectory() << why << std::endl;
    std::exit(1);
}

}  // namespace

void lockWorkingDirectory() {
    // Open for the rest of the process: closing it would release the lock. A
    // second call (in a process that runs the program more than once) gives
    // up the first directory's lock before it takes the current one's.
    static int held = -1;
    if (held >= 0) close(held);
    held = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held < 0) failLock(kCannotLock);
    if (flock(held, LOCK_EX | LOCK_NB) == 0) return;
    const bool busy = errno == EWOULDBLOCK;
    close(held);
    held = -1;
    failLock(busy ? " is in use by another run" : kCannotLock);
}

#endif
