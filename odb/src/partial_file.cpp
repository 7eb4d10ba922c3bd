#include "partial_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "odb_Exception.h"
#include "write_failure.h"

namespace odb_detail {

namespace {

[[noreturn]] void failTaken(const std::string& path) {
    throw odb_Exception(odb_String(path + ": already exists; the copy is written only into a new "
                                          "file of this name (move it away)"));
}

[[noreturn]] void failBusy(const std::string& path) {
    throw odb_Exception(
        odb_String(path + ": is being written by another process (it holds the file's lock)"));
}

/// A descriptor closed when it goes.
struct Descriptor {
    explicit Descriptor(int opened) : fd(opened) {}
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/// Whether `path` still names the file open as `fd` (without following a link).
bool stillNamed(const std::string& path, int fd) {
    struct stat named, opened;
    return lstat(path.c_str(), &named) == 0 && fstat(fd, &opened) == 0 && sameFile(named, opened);
}

bool isFileAt(const std::string& path, const struct stat& file) {
    struct stat found;
    return !path.empty() && stat(path.c_str(), &found) == 0 && sameFile(found, file);
}

// A write holds its file's lock from just after it creates the file until it
// is renamed or removed, so a file of that name that no one holds locked is
// a dead write's. The lock, taken here, keeps the file from a write that
// starts meanwhile until its name is gone.
void takeOverLeftover(const std::string& path, const std::string& source) {
    struct stat found;
    if (lstat(path.c_str(), &found) != 0) return;  // free, or the create says why not
    if (!S_ISREG(found.st_mode) || found.st_nlink != 1 || isFileAt(source, found)) failTaken(path);
    const Descriptor leftover(open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (leftover.fd < 0 || !stillNamed(path, leftover.fd)) failTaken(path);
    if (flock(leftover.fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) failBusy(path);
        failTaken(path);
    }
    if (!stillNamed(path, leftover.fd) || unlink(path.c_str()) != 0) failTaken(path);
}

}  // namespace

PartialFile::PartialFile(const std::string& path, const std::string& shownName,
                         const std::string& source)
    : path_(path), shownName_(shownName) {
    takeOverLeftover(path_, source);
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        const int error = errno;
        if (error == EEXIST) failTaken(path_);
        failFile(shownName_, kCannotBeCreated, error);
    }
    // Another write may have found the new file before it was locked and
    // taken it over: then it is that write's.
    if (flock(fd_, LOCK_EX | LOCK_NB) != 0 || !stillNamed(path_, fd_)) {
        close(fd_);
        fd_ = -1;
        failBusy(path_);
    }
    // Armed only now, so that a signal removes no file but this one; one that
    // comes sooner leaves a leftover, which the next write takes over.
    removal_.arm(path_);
}

PartialFile::~PartialFile() {
    removal_.disarm();
    if (fd_ < 0) return;
    if (!renamed_ && stillNamed(path_, fd_)) unlink(path_.c_str());
    close(fd_);
}

void PartialFile::rename(const std::string& target) {
    removal_.disarm();
    if (std::rename(path_.c_str(), target.c_str()) != 0)
        failFile(shownName_, kCannotBeWritten, errno);
    renamed_ = true;
}

}  // namespace odb_detail
