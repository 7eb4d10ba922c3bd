#ifndef ODB_LIFECYCLE_H
#define ODB_LIFECYCLE_H

// The API's life cycle inside the layer: whether it is started, the databases
// it has opened, and the counters behind odb_probe.

#include <memory>
#include <string>

#include "odb_Odb.h"
#include "storage.h"

namespace odb_detail {

/// Raises odb_Exception naming `path` unless the API is started.
void requireStarted(const std::string& path);
/// Builds the database over an opened file and keeps it until the API ends;
/// openOdb goes through here, and so can tests with a file of their own.
odb_Odb& openFromStorage(std::unique_ptr<StorageFile> file);
/// Counts one read of a field output's arrays.
void countFieldDataRead();

}  // namespace odb_detail

#endif
