#ifndef QUARNEX_RESULT_FILE_H
#define QUARNEX_RESULT_FILE_H

#include <ostream>
#include <streambuf>
#include <vector>

/// The stream buffer of "params.txt": it keeps the line being written and
/// hands it to the file in one write call when the line ends (the flush of end
/// of line), so a run killed between two lines leaves only whole lines. A
/// write that fails or falls short cuts the file back to the end of its last
/// whole line, and every write after it fails.
class WholeLineBuffer final : public std::streambuf {
public:
    /// Writes to the open file `fd`, which it does not own.
    explicit WholeLineBuffer(int fd) : fd_(fd) {}

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    int fd_;
    std::vector<char> line_;
    long long wholeLines_ = 0;  // the file's size up to its last whole line
    bool failed_ = false;
};

/// "params.txt" as the walk writes it, created or emptied like any output
/// file (a link is followed).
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

private:
    int fd_;
    WholeLineBuffer buffer_;
    std::ostream stream_;
};

#endif
