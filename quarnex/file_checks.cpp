/*
 * Answers two questions about files named on the command line: whether two paths are one file, and
 * whether a regular file can be read whole within a size limit without blocking.
 */
#include "file_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace {

#ifdef O_NONBLOCK
// Opening a FIFO without this would wait for a writer.
constexpr int kOpenWithoutWaiting = O_NONBLOCK;
#else
constexpr int kOpenWithoutWaiting = 0;  // no FIFOs to wait on
#endif

/// Closes the file when the read is done, however it ends.
class ReadOnlyFile {
public:
    // A failed open leaves -1, which the destructor skips.
    explicit ReadOnlyFile(const std::string& path)
        : fd_(open(path.c_str(), O_RDONLY | kOpenWithoutWaiting)) {}
    ~ReadOnlyFile() {
        if (fd_ >= 0) close(fd_);
    }
    // Copies are forbidden, so each descriptor is closed exactly once.
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    int fd() const { return fd_; }

private:
    int fd_;
};

bool isRegular(int fd) {
    struct stat info;
    return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

bool sameFile(const std::string& first, const std::string& second) {
    std::error_code error;
    // An error, such as a missing path, counts as not the same file.
    return std::filesystem::equivalent(first, second, error) && !error;
}

ReadOutcome readRegularFile(const std::string& path, std::size_t limit, std::string& text) {
    ReadOnlyFile file(path);
    // Testing the open descriptor checks the very file that is read.
    if (file.fd() < 0 || !isRegular(file.fd())) return ReadOutcome::Unreadable;
    text.clear();
    char chunk[1 << 16];
    for (;;) {
        ssize_t count = read(file.fd(), chunk, sizeof chunk);
        // A failed read can leave part of the file in `text`.
        if (count < 0) return ReadOutcome::Unreadable;
        if (count == 0) return ReadOutcome::Read;
        // The test comes before the append, so `text` never passes the limit. For example, with a
        // limit of 100, 80 held and 30 read, the result is TooLarge.
        if (text.size() + static_cast<std::size_t>(count) > limit) return ReadOutcome::TooLarge;
        text.append(chunk, static_cast<std::size_t>(count));
    }
}
