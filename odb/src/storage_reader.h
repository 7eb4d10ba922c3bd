#ifndef ODB_STORAGE_READER_H
#define ODB_STORAGE_READER_H

// The reader's entry for the upgrade, which must read the older version that
// openStorage refuses.

#include <memory>
#include <string>

#include "storage.h"

namespace odb_detail {

/// Opens a database of the current or the older version read-only and reads
/// its structure; arrays come on demand as from openStorage.
std::unique_ptr<StorageFile> openAnyVersion(const std::string& path);

}  // namespace odb_detail

#endif
