#ifndef TESTS_RECORDED_READS_H
#define TESTS_RECORDED_READS_H

// Databases that record each read of field data their storage makes, so a
// test can tell which arrays the API or the program asked of the file.

#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include "e2e.h"
#include "odb.h"
#include "odb_Writer.h"

/// One read of field data: which field output of the first frame, which kinds
/// of arrays (bits of the layer's array kinds).
struct Read {
    int field;
    unsigned kinds;
    bool operator==(const Read& other) const {
        return field == other.field && kinds == other.kinds;
    }
};
using Reads = std::vector<Read>;

void PrintTo(const Read& read, std::ostream* out);

/// The kind bit of the element labels, as `Read::kinds` holds it.
unsigned elementLabelsKind();

/// The reads of a database, shared with its storage (which the read ahead
/// calls from its own thread) so that they can be looked at after the close.
struct ReadLog {
    std::mutex mutex;
    Reads reads;
    Reads taken();
    /// The reads of field output `field` alone: a read ahead of the next one
    /// may come at any moment.
    Reads of(int field);
};

/// Writes `database` as `name` into `dir` and opens it so that every read of
/// field data goes into `log`. The API must be started.
odb_Odb& openRecorded(const ScratchDir& dir, const std::string& name,
                      const odbw::Database& database, std::shared_ptr<ReadLog> log);

#endif
