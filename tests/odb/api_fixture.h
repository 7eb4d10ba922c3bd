#ifndef TESTS_ODB_API_FIXTURE_H
#define TESTS_ODB_API_FIXTURE_H

// Databases for the tests of the API's objects: written to a scratch file,
// opened through a storage whose reads of arrays can be made to fail, and a
// fixture that starts and ends the API around each test.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e.h"
#include "odb.h"
#include "odb_Writer.h"
#include "storage.h"

/// A database file whose arrays raise when `failReads`, as damaged ones
/// would, while its structure reads as usual.
class FailingStorage : public odb_detail::StorageFile {
public:
    FailingStorage(std::unique_ptr<odb_detail::StorageFile> file, bool failReads)
        : file_(std::move(file)), failReads_(failReads) {}
    const std::string& path() const override { return file_->path(); }
    const odb_detail::DatabaseInfo& structure() const override { return file_->structure(); }
    std::vector<odb_detail::BlockArrays> readField(int step, int frame, int field,
                                                   unsigned kinds = odb_detail::kEveryArray) const override;
    std::vector<std::vector<float>> readHistory(int step, int region, int output) const override;

private:
    std::unique_ptr<odb_detail::StorageFile> file_;
    bool failReads_;
};

/// Writes `database` into `dir` and opens it through a FailingStorage; the
/// API must be started.
odb_Odb& openWritten(const ScratchDir& dir, const odbw::Database& database, bool failReads = false);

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

/// A database of one step with one frame that holds `fields`.
odbw::Database oneFrame(std::vector<odbw::FieldOutput> fields);

/// The first field output of the first frame of the first step.
odb_FieldOutput& firstField(odb_Odb& odb);

#endif
