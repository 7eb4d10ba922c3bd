#ifndef ODB_GUARDED_CHECK_H
#define ODB_GUARDED_CHECK_H

// The HDF5 library trusts what it parses: damaged object headers, attribute
// messages or indexes can make it read out of bounds, allocate without limit
// or loop forever. So every file is first read by a check in a child process,
// and only a file whose check passed is read in this process. The child is a
// copy of this process made just before the check: when this process then
// repeats what the child did (or a first part of it) before anything else,
// the library meets the same bytes in the same state, at the same addresses,
// so even damage that the child survived by chance (a read beyond a buffer
// that happened to find memory there) goes the same way. A check that reads
// more than this process will parse (the walk over every object of a file)
// need not be repeated: a second check, made from the same state after it,
// reads what this process then reads, and that one is repeated.
//
// The check judges the file only by what the child does with it: ending by a
// signal, failing, or spending processor time of its own without progress.
// Time the child does not run (a job stopped by its scheduler, a machine too
// busy to give it a core, a slow disk) is never held against the file.

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace odb_detail {

/// Tells the waiting process that the check is still making progress. Cheap
/// enough for every link and every attribute: it reads a clock, and writes to
/// the waiting process at most ten times a second.
using Heartbeat = std::function<void()>;

/// Runs `check` on the file at `path` in a child process and raises
/// odb_Exception when the child
/// - raises odb_Exception: with its message;
/// - ends by a signal or otherwise without a verdict: naming the file as
///   damaged ("its structure could not be read safely");
/// - spends more than checkLimits().processorTime of its own processor time
///   (its CPU clock, not the wall clock) without a heartbeat: it is killed,
///   and the file named as damaged ("made no progress in 10 s of processor
///   time");
/// - is still running after checkLimits().wallClock, far more than any valid
///   database needs: it is killed, and the file named as not checked ("the
///   check of its structure took longer than 6 h"), not as damaged.
/// A child that is stopped (SIGSTOP), starved of processor time or waiting is
/// waited for. Before the child is made, every worker thread of the layer is
/// ended and the library's and the heap's free memory is given back (see
/// prepareFork in the source). The caller repeats the check (or its first
/// part) in this process once this returns, unless a later check covers all
/// that the caller then reads. A path that is no regular file is
/// left to the open to report, except one that is neither missing nor a
/// directory, which is refused here: opening a pipe or a device could block
/// for ever.
void runGuardedCheck(const std::string& path, const std::function<void(const Heartbeat&)>& check);

/// As runGuardedCheck, for a check that gives a number (the format version
/// it read, say): gives what `check` returned in the child, so that this
/// process need not read it again, or nothing when the path was left to the
/// open to report.
std::optional<int> runGuardedNumber(const std::string& path,
                                    const std::function<int(const Heartbeat&)>& check);

/// Sends the heartbeat of the check this process runs as a child, if it is
/// one; does nothing elsewhere. For code that a check calls without a
/// Heartbeat at hand (the reader's open, once for each member it reads).
void checkProgress();

/// The limits of a check.
struct CheckLimits {
    std::chrono::seconds processorTime{10};    // of the child's own, without a heartbeat
    std::chrono::seconds wallClock{6 * 3600};  // in all, however the child is run
};

/// The limits every check of this process uses; a test may lower them (and
/// put them back) to see each end of a check in little time.
CheckLimits& checkLimits();

}  // namespace odb_detail

#endif
