#ifndef ODB_MODEL_BUILD_H
#define ODB_MODEL_BUILD_H

#include <memory>

#include "detail.h"

namespace odb_detail {

/// The public objects of a database, built from the structure of `file`,
/// which the database then keeps for the reads of its arrays.
std::unique_ptr<OdbData> buildDatabase(std::unique_ptr<StorageFile> file);

}  // namespace odb_detail

#endif
