#ifndef TESTS_ODB_STORAGE_FIXTURES_H
#define TESTS_ODB_STORAGE_FIXTURES_H

// Small databases for the storage tests, and checks that a file gives back
// what was written.

#include <functional>
#include <string>

#include "odb_Writer.h"
#include "storage.h"

/// A database that holds every kind of member at least once: sets of all
/// three owners, steps with and without mass properties, history outputs with
/// empty samples and without any, single and double precision blocks with
/// element labels, node labels, both, their own type and labels, and no rows.
odbw::Database everyMember();

/// Expects `file` to give back `database` exactly: the structure and every
/// field and history output's arrays.
void expectSameContents(const odb_detail::StorageFile& file, const odbw::Database& database);

/// The message of the exception of the layer that `call` raises, or "" when
/// it raises none.
std::string messageOf(const std::function<void()>& call);

/// The bytes of the file at `path`.
std::string fileBytes(const std::string& path);

#endif
