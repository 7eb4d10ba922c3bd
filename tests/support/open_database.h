#ifndef TESTS_OPEN_DATABASE_H
#define TESTS_OPEN_DATABASE_H

// How a test opens a database it built: through the API, without the check
// that the open forks, either from memory (the tests of the program's
// functions, which need the API's objects, not a file) or from a file written
// and read back by the storage (the tests of the layer itself).

#include <string>

#include "e2e.h"
#include "odb.h"
#include "odb_Writer.h"

/// Writes `database` into `dir` and opens it, so that its structure and arrays
/// come from the file as a run reads them; with `failReads` every read of
/// arrays or samples raises, as a damaged file's would. The API must be
/// started; the database is the API's until it ends.
odb_Odb& openWritten(const ScratchDir& dir, const odbw::Database& database, bool failReads = false);

/// Starts the API and opens `database` from memory: no file is written, and
/// the API gets the structure and the arrays that the writer would store.
/// Ends the API, and with it the database, when it goes. Raises odb_Exception
/// for a database the writer would refuse to write.
class OpenDatabase {
public:
    explicit OpenDatabase(const odbw::Database& database);
    ~OpenDatabase();
    OpenDatabase(const OpenDatabase&) = delete;
    OpenDatabase& operator=(const OpenDatabase&) = delete;

    odb_Odb& odb() { return *odb_; }
    /// Field output `name` of the first frame of the first step.
    odb_FieldOutput& field(const std::string& name);

private:
    odb_Odb* odb_ = nullptr;
};

#endif
