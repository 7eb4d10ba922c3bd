#ifndef ODB_STORAGE_CHECKS_H
#define ODB_STORAGE_CHECKS_H

// The rules a database must keep, shared by the reader (for what it finds in
// a file) and the writer (for what it is asked to write), so that the writer
// never makes a file the reader rejects.

#include <string>

#include "storage.h"

namespace odb_detail {

/// Raises odb_Exception "file: member: problem".
[[noreturn]] void failMember(const std::string& file, const std::string& member,
                             const std::string& problem);

/// Raises unless `found` values stand where `expected` are due; `why` tells
/// where the number comes from, e.g. "length 4 x width 3".
void expectCount(const std::string& file, const std::string& member, long long expected,
                 long long found, const std::string& why);

/// Raises unless `found` values stand where a block of `length` rows of
/// `width` values has its data.
void expectDataCount(const std::string& file, const std::string& member, int length, int width,
                     long long found);

/// Raises unless `found` values stand where a block of `length` rows has one
/// per row.
void expectRowCount(const std::string& file, const std::string& member, int length,
                    long long found);

/// Checks every rule that needs no arrays: names and descriptions of UTF-8
/// text on one line (no control character, no line or paragraph separator),
/// no name twice in one repository, known codes, no negative sizes.
void checkStructure(const std::string& file, const DatabaseInfo& info);

}  // namespace odb_detail

#endif
