#ifndef TESTS_ODB_API_FIXTURE_H
#define TESTS_ODB_API_FIXTURE_H

// The fixture of the tests of the API's objects: it starts and ends the API
// around each test, and opens databases written to its scratch directory.

#include <gtest/gtest.h>

#include "field_database.h"
#include "odb.h"
#include "open_database.h"

/// Starts the API for each test and ends it afterwards.
class ApiTest : public ::testing::Test {
protected:
    void SetUp() override { odb_initializeAPI(); }
    void TearDown() override { odb_finalizeAPI(); }
    odb_Odb& open(const odbw::Database& database, bool failReads = false) {
        return openWritten(dir_, database, failReads);
    }
    ScratchDir dir_;
};

/// The first field output of the first frame of the first step.
odb_FieldOutput& firstField(odb_Odb& odb);

#endif
