/*
 * Builds the message for a database file that could not be created or written, naming the file,
 * the problem, the absolute directory that holds it and, when an errno is known, the system's text
 * for it, then throws it as odb_Exception.
 */
#include "write_failure.h"

#include <cstring>
#include <filesystem>

#include "odb_Exception.h"

namespace odb_detail {

namespace {

std::string directoryOf(const std::string& path) {
    std::error_code unknown;
    std::filesystem::path absolute = std::filesystem::absolute(path, unknown);
    // When the absolute path cannot be found, the path is used as given.
    if (unknown) absolute = path;
    const std::string directory = absolute.lexically_normal().parent_path().string();
    // A name with no directory part can leave an empty parent; "." is shown then.
    return directory.empty() ? "." : directory;
}

}  // namespace

void failFile(const std::string& shownName, const char* problem, int error) {
    std::string message = shownName + ": " + problem + " in " + directoryOf(shownName);
    if (error != 0) message += std::string(" (") + std::strerror(error) + ")";
    throw odb_Exception(odb_String(message));
}

}  // namespace odb_detail
