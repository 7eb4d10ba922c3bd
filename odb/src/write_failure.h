#ifndef ODB_WRITE_FAILURE_H
#define ODB_WRITE_FAILURE_H

// The messages about a database file that could not be created or written:
// they say where (the absolute directory, as a run's working directory is
// often not where the user looks) and why (the system's reason).

#include <string>

namespace odb_detail {

constexpr const char* kCannotBeCreated = "cannot be created";
constexpr const char* kCannotBeWritten = "cannot be written";

/// Raises odb_Exception "NAME: PROBLEM in DIRECTORY (REASON)" for the file
/// shown as `shownName`: DIRECTORY is the absolute directory that holds it,
/// REASON the system's text for errno `error`, left out with its
/// parentheses when `error` is 0 (no reason known).
[[noreturn]] void failFile(const std::string& shownName, const char* problem, int error);

}  // namespace odb_detail

#endif
