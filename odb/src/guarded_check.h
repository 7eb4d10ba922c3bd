#ifndef ODB_GUARDED_CHECK_H
#define ODB_GUARDED_CHECK_H

// The HDF5 library trusts what it parses: damaged object headers, attribute
// messages or indexes can make it read out of bounds, allocate without limit
// or loop forever. So every file is first read by a check in a child process
// with a time limit; only a file whose check passed is opened in this process,
// and then only the metadata the check has already read without harm is
// parsed again.

#include <functional>
#include <string>

namespace odb_detail {

/// Tells the waiting process that the check is still making progress; cheap
/// enough to call once per object.
using Heartbeat = std::function<void()>;

/// Runs `check` on the file at `path` in a child process and raises
/// odb_Exception when it raises (with its message), ends by a signal or
/// otherwise without a verdict, or makes no progress for ten seconds (all
/// three name the file as damaged). A path that is no regular file is left
/// to the open to report, except one that is neither missing nor a directory,
/// which is refused here: opening a pipe or a device could block for ever.
/// A file whose check passed is not checked again while it stays unchanged
/// (same path, file identity, size and times).
void runGuardedCheck(const std::string& path, const std::function<void(const Heartbeat&)>& check);

}  // namespace odb_detail

#endif
