#ifndef ODB_METADATA_WALK_H
#define ODB_METADATA_WALK_H

// The walk over a file's metadata that the guarded check runs before any open:
// every group and every hard link in it, every attribute (read whole) and
// every dataset's header, each object once. A database is only what is stored
// inside it, and what it declares must be there: datasets other than
// contiguous and compact ones (chunked, filtered, external, virtual) are
// refused, and so is a dataset whose stored bytes don't cover its declared
// values, before anything is allocated for them.

#include <string>

#include "guarded_check.h"
#include "hdf5_handles.h"

namespace odb_detail {

/// Walks `file`, the file at `path` open read-only (openReadOnly), calling
/// `heartbeat` for every object, link and attribute (so that no file, however
/// many of them it holds, keeps the walk long without one); raises
/// odb_Exception naming the file and the member at the first problem.
void walkMetadata(const std::string& path, const FileHandle& file, const Heartbeat& heartbeat);

}  // namespace odb_detail

#endif
