#ifndef ODB_STORAGE_WRITER_H
#define ODB_STORAGE_WRITER_H

// Writes a database file from a structure and its arrays, one field output or
// history output in memory at a time: writeOdb writes from the writer's
// structs, the upgrade from an open older file.

#include <string>

#include "storage.h"

namespace odb_detail {

/// The arrays of a database being written, handed out one output at a time.
class ArraySource {
public:
    virtual ~ArraySource() = default;
    /// Field output `field` of frame `frame` of step `step`, with every array
    /// of its blocks; valid until the next call.
    virtual const odbw::FieldOutput& fieldOutput(int step, int frame, int field) = 0;
    /// History output `output` of region `region` of step `step` with its
    /// samples; valid until the next call.
    virtual const odbw::HistoryOutput& historyOutput(int step, int region, int output) = 0;
};

/// Writes the database of structure `info` (counts, names and everything but
/// field and history outputs) in format `version` to `path`, taking each
/// output from `arrays`, which read the file at `source` (none when empty).
/// The file is written as `path` + ".partial" (see PartialFile: an earlier
/// write's leftover of that name is taken over, anything else refused) and
/// appears at `path`, replacing any file there, only once it is complete; on
/// failure, or SIGTERM, SIGINT or SIGHUP, nothing is left behind. Every
/// failure leaves the library with nothing of the file open.
void writeStorage(const std::string& path, int version, const DatabaseInfo& info,
                  ArraySource& arrays, const std::string& source = "");

/// For tests: when set, called after each field or history output is written,
/// while the temporary file is open and locked.
extern void (*afterOutputWritten)();

}  // namespace odb_detail

#endif
