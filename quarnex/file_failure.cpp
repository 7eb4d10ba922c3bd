/*
 * Reports a failed file operation with its directory and the system's reason, then ends the run.
 */
#include "file_failure.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

std::string workingDirectory() {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    // If the current directory can't be found, "." stands in.
    return error ? std::string(".") : directory.string();
}

void failFile(const std::string& subject, const char* failure, int error) {
    std::cerr << "**ERROR** " << subject << " could not be " << failure << ": "
              << std::strerror(error) << std::endl;
    std::exit(1);
}
