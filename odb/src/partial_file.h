#ifndef ODB_PARTIAL_FILE_H
#define ODB_PARTIAL_FILE_H

// A database is written under a temporary name beside its own and renamed
// once complete, so that no reader ever meets half a file under that name.
// A write that dies (SIGKILL, a crash, a power cut) leaves its temporary file
// behind; the next write takes that name over, but never anything else of
// that name: a link, a directory, the database being read, or a file that a
// live write still fills.

#include <string>

#include "removal_on_signal.h"

namespace odb_detail {

/// The temporary file of one write: created new (never through a link), held
/// under an exclusive lock (flock) while this object lives, and removed with
/// it unless renamed; SIGTERM, SIGINT and SIGHUP remove it meanwhile.
class PartialFile {
public:
    /// Creates `path` for the file shown as `shownName`. A file already at
    /// `path` is taken over only when it is an earlier write's leftover: a
    /// regular file with no other link, not the file at `source` (none when
    /// empty), that no live write holds locked. Raises odb_Exception for
    /// anything else there and for a file that can't be created.
    PartialFile(const std::string& path, const std::string& shownName, const std::string& source);
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    const std::string& path() const { return path_; }
    /// The file, open for reading and writing.
    int descriptor() const { return fd_; }
    /// Gives the complete file the name `target`, replacing whatever is
    /// there; raises when it can't.
    void rename(const std::string& target);

private:
    std::string path_;
    std::string shownName_;
    int fd_ = -1;
    bool renamed_ = false;
    RemovalOnSignal removal_;
};

}  // namespace odb_detail

#endif
