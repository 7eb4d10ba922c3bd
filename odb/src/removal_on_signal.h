#ifndef ODB_REMOVAL_ON_SIGNAL_H
#define ODB_REMOVAL_ON_SIGNAL_H

// A run stopped by SIGTERM, SIGINT or SIGHUP (a batch system's cancel, ^C,
// a closed terminal) while it writes a temporary file would otherwise leave
// the file behind.

#include <string>

namespace odb_detail {

/// While armed, SIGTERM, SIGINT and SIGHUP remove the file at one path (as
/// given: relative to the working directory of the moment) and then take
/// their earlier course (by default, ending the process by that signal). A
/// signal that the process ignores stays ignored. One file at a time.
class RemovalOnSignal {
public:
    RemovalOnSignal() = default;
    ~RemovalOnSignal() { disarm(); }
    RemovalOnSignal(const RemovalOnSignal&) = delete;
    RemovalOnSignal& operator=(const RemovalOnSignal&) = delete;

    /// Arms the removal of `path`; does nothing while another removal is
    /// armed or when the path is too long to keep.
    void arm(const std::string& path);
    /// Gives each signal back the handling it had before arm.
    void disarm();

private:
    bool armed_ = false;
};

}  // namespace odb_detail

#endif
