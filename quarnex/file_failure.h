#ifndef QUARNEX_FILE_FAILURE_H
#define QUARNEX_FILE_FAILURE_H

#include <string>

// The run's own report of a file in the working directory that it could not
// lock, create, write or remove: what, where and the system's reason, so that
// the user can tell a full disk from a missing permission.

/// The working directory as an absolute path the user can find again, even
/// when the run was started through a relative or linked path; "." when the
/// system can't tell it.
std::string workingDirectory();

/// Writes "**ERROR** <subject> could not be <failure>: <reason>" to standard
/// error, the reason being the system's text for `error` (an errno value),
/// and ends the process with status 1.
[[noreturn]] void failFile(const std::string& subject, const char* failure, int error);

#endif
