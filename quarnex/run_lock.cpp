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
#include <iostream>

#include "file_failure.h"

namespace {

const char* const kDirectoryKind = "working directory ";

[[noreturn]] void failLock(int error) {
    failFile(kDirectoryKind + workingDirectory(), "locked", error);
}

}  // namespace

void lockWorkingDirectory() {
    // Open for the rest of the process: closing it would release the lock. A
    // second call (in a process that runs the program more than once) gives
    // up the first directory's lock before it takes the current one's.
    static int held = -1;
    if (held >= 0) close(held);
    held = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held < 0) failLock(errno);
    if (flock(held, LOCK_EX | LOCK_NB) == 0) return;
    const int error = errno;
    close(held);
    held = -1;
    if (error != EWOULDBLOCK) failLock(error);
    std::cerr << "**ERROR** " << kDirectoryKind << workingDirectory() << " is in use by another run"
              << std::endl;
    std::exit(1);
}

#endif
