#ifndef QUARNEX_RESULT_FILE_H
#define QUARNEX_RESULT_FILE_H

#include <ostream>
#include <streambuf>
#include <vector>

/// The stream buffer of a result file: it keeps the line being written and
/// hands it to the file when the line ends (the flush of end of line), in one
/// write call unless the system takes fewer bytes, so a run killed between two
/// lines leaves only whole lines. A write that fails cuts the file back to the
/// end of its last whole line, and every write after it fails.
class WholeLineBuffer final : public std::streambuf {
public:
    /// Writes to the open file `fd`, which it does not own.
    explicit WholeLineBuffer(int fd) : fd_(fd) {}

    /// The system's reason (an errno value) for the write that failed; 0
    /// while none has.
    int error() const { return error_; }

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    int fd_;
    std::vector<char> line_;
    long long wholeLines_ = 0;  // the file's size up to its last whole line
    int error_ = 0;
};

/// A result file ("params.txt", "paramsdone.txt") as the run writes it,
/// created or emptied like any output file (a link is followed).
class ResultFile {
public:
    explicit ResultFile(const char* path);
    ~ResultFile();
    ResultFile(const ResultFile&) = delete;
    ResultFile& operator=(const ResultFile&) = delete;

    /// Whether the file could be created.
    bool isOpen() const { return fd_ >= 0; }
    /// The stream the walk writes to. A line that can't be written throws
    /// std::ios_base::failure out of the write, so the walk stops there.
    std::ostream& stream() { return stream_; }
    /// Closes the file; false when a line or the close failed.
    bool close();
    /// The system's reason (an errno value) for the first failure of the
    /// open, a write or the close; 0 while there is none.
    int error() const;

private:
    int fd_;
    int error_;  // of the open or the close
    WholeLineBuffer buffer_;
    std::ostream stream_;
};

#endif
