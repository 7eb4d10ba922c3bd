#ifndef ODB_STORAGE_DESCRIPTION_H
#define ODB_STORAGE_DESCRIPTION_H

// What the open finds of a database written from memory.

#include "storage.h"

namespace odb_detail {

/// The structure a file written from `database` has: every block's type and
/// labels resolved against its field output's, each history output by its name.
DatabaseInfo describe(const odbw::Database& database);

}  // namespace odb_detail

#endif
