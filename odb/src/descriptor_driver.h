#ifndef ODB_DESCRIPTOR_DRIVER_H
#define ODB_DESCRIPTOR_DRIVER_H

// The library's own file drivers tell it of every write that fails, and a
// file whose last flush fails as it closes stays half closed inside the
// library, which then crashes the process as it exits (on a full disk, for
// one). So the writer writes through this driver instead: over a descriptor
// that the writer opened (and locked) itself, it never tells the library of
// a failed write or truncation, so that every handle still closes cleanly,
// and keeps the first failure's errno for the writer, which checks it after
// each call and reports it.

#include "hdf5_handles.h"

namespace odb_detail {

/// What the writes through the driver met: 0, or the errno of the first
/// write, read or truncation of the file that failed.
struct WriteTrouble {
    int error = 0;
};

/// A file access property list whose files are read and written through
/// descriptor `fd` (open for reading and writing; the caller keeps it and
/// closes it after the file is closed), recording failures in `trouble`,
/// which must outlive the file. Invalid when the library refuses it.
PropertyListHandle descriptorAccess(int fd, WriteTrouble& trouble);

}  // namespace odb_detail

#endif
