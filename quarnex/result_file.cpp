#include "result_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::size_t kFirstLineCapacity = 4096;

}  // namespace

WholeLineBuffer::int_type WholeLineBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    // The line grows as long as it is: it goes to the file only as a whole.
    const std::size_t used = static_cast<std::size_t>(pptr() - pbase());
    line_.resize(std::max(kFirstLineCapacity, 2 * line_.size()));
    setp(line_.data(), line_.data() + line_.size());
    pbump(static_cast<int>(used));
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
}

int WholeLineBuffer::sync() {
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    if (size == 0) return error_ != 0 ? -1 : 0;
    std::size_t written = 0;
    while (error_ == 0 && written < size) {
        const ssize_t count = write(fd_, pbase() + written, size - written);
        if (count > 0)
            written += static_cast<std::size_t>(count);
        else if (count < 0 && errno != EINTR)
            error_ = errno;
        else if (count == 0)
            error_ = ENOSPC;  // a file that takes no byte and says nothing
    }
    setp(line_.data(), line_.data() + line_.size());
    if (error_ == 0) {
        wholeLines_ += static_cast<long long>(size);
        return 0;
    }
    // Whatever part of the line got in is cut off again: the file ends with
    // its last whole line. A file that can't be cut took none of it (a device
    // such as /dev/full); the run reports the failed write either way.
    [[maybe_unused]] const bool cut =
        written > 0 && ftruncate(fd_, static_cast<off_t>(wholeLines_)) == 0;
    return -1;
}

ResultFile::ResultFile(const char* path)
    : fd_(open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666)),
      error_(fd_ < 0 ? errno : 0),
      buffer_(fd_),
      stream_(&buffer_) {
    stream_.exceptions(std::ios::badbit);
}

ResultFile::~ResultFile() {
    if (fd_ >= 0) ::close(fd_);
}

bool ResultFile::close() {
    bool flushed = buffer_.pubsync() == 0;
    const bool closed = ::close(fd_) == 0;
    if (!closed && error_ == 0) error_ = errno;
    fd_ = -1;
    return flushed && closed;
}

int ResultFile::error() const {
    return buffer_.error() != 0 ? buffer_.error() : error_;
}
