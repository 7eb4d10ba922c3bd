#ifndef ODB_READ_AHEAD_H
#define ODB_READ_AHEAD_H

// The walk over a database asks for its field outputs in file order: while
// the program works on one, a worker thread reads the next. Whatever that
// read raises stays with it until the field output is asked for, so an
// error reaches the caller at the same call as without the worker, and a
// field output never asked for raises nothing. On one core nothing is read
// ahead.
//
// Read-aheads are started, taken and ended by one thread only, the one that
// opens databases (and so forks the open's checks): a worker's thread is
// the only other thread the layer keeps between two calls.

#include <exception>
#include <thread>
#include <vector>

#include "storage.h"

namespace odb_detail {

/// A field output by its indices into the file's structure.
struct FieldIndex {
    int step = -1;
    int frame = -1;
    int field = -1;
    bool operator==(const FieldIndex& other) const {
        return step == other.step && frame == other.frame && field == other.field;
    }
};

/// At most one field output read ahead from one file.
class ReadAhead {
public:
    ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;
    ~ReadAhead();

    /// Starts reading the field output with blocks that follows `after` in
    /// file order, when the process may run on more than one core.
    void startAfter(const StorageFile& file, const FieldIndex& after);
    /// The arrays of `wanted` when they are being read ahead: waits for them,
    /// or raises what reading them raised. Otherwise drops what is in flight
    /// and gives false.
    bool take(const FieldIndex& wanted, std::vector<BlockArrays>& arrays);
    /// Waits for the read in flight, if any, and forgets it.
    void drop();

    /// Waits for the read in flight of every read-ahead of the process and
    /// ends its thread, keeping what it read for take(). On return no worker
    /// thread of the layer is alive: a fork copies this thread alone, and a
    /// thread alive then (whatever lock it held in the allocator, the
    /// storage library or a sanitizer's runtime) would leave the child
    /// unsound.
    static void endEveryWorker();

private:
    void join();

    FieldIndex index_;
    bool pending_ = false;
    std::thread worker_;
    std::vector<BlockArrays> arrays_;
    std::exception_ptr failure_;
};

}  // namespace odb_detail

#endif
