#ifndef ODB_GUARDED_CHECK_H
#define ODB_GUARDED_CHECK_H

// The HDF5 library trusts what it parses: damaged object headers, attribute
// messages or indexes can make it read out of bounds, allocate without limit
// or loop forever. So every file is first read by a check in a child process
// with a time limit, and only a file whose check passed is read in this
// process. The child is a copy of this process made just before the check:
// when this process then repeats what the child did (or a first part of it)
// before anything else, the library meets the same bytes in the same state,
// at the same addresses, so even damage that the child survived by chance (a
// read beyond a buffer that happened to find memory there) goes the same way.

#include <functional>
#include <string>

namespace odb_detail {

/// Tells the waiting process that the check is still making progress; cheap
/// enough to call once per object.
using Heartbeat = std::function<void()>;

/// Runs `check` on the file at `path` in a child process and raises
/// odb_Exception when it raises (with its message), ends by a signal or
/// otherwise without a verdict, or makes no progress for ten seconds (all
/// three name the file as damaged). The caller repeats the check (or its
/// first part) in this process once this returns. A path that is no regular
/// file is left to the open to report, except one that is neither missing nor
/// a directory, which is refused here: opening a pipe or a device could block
/// for ever.
void runGuardedCheck(const std::string& path, const std::function<void(const Heartbeat&)>& check);

}  // namespace odb_detail

#endif
