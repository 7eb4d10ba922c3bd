#ifndef TESTS_OPEN_DATABASE_H
#define TESTS_OPEN_DATABASE_H

// A database written by the test and opened through the API, for tests that
// call the program's functions on the API's own objects.

#include "e2e.h"
#include "odb.h"

/// Starts the API, writes `database` to a scratch directory and opens it
/// read-only; closes it and ends the API when it goes.
class OpenDatabase {
public:
    explicit OpenDatabase(const odbw::Database& database);
    ~OpenDatabase();
    OpenDatabase(const OpenDatabase&) = delete;
    OpenDatabase& operator=(const OpenDatabase&) = delete;

    odb_Odb& odb() { return *odb_; }

private:
    ScratchDir dir_;
    odb_Odb* odb_ = nullptr;
};

#endif
