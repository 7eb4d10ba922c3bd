#ifndef QUARNEX_FILE_CHECKS_H
#define QUARNEX_FILE_CHECKS_H

#include <cstddef>
#include <string>

// What the run asks of the files named on its command line before it reads
// or writes anything: whether two names are one file, and a read that can
// neither wait nor grow without bound.

/// Whether `first` and `second` are one file, by its identity on the file
/// system (links and different spellings of one path included). False when
/// either does not exist.
bool sameFile(const std::string& first, const std::string& second);

enum class ReadOutcome {
    Read,        // `text` holds the whole file
    Unreadable,  // not a regular file, no permission, or a read that failed
    TooLarge,    // the file holds more than the limit
};

/// Reads the regular file at `path` into `text`, at most `limit` bytes. The
/// file is opened without waiting (a FIFO swapped in after a check can't
/// block the run) and its kind is taken from the open file itself.
ReadOutcome readRegularFile(const std::string& path, std::size_t limit, std::string& text);

#endif
