#ifndef TESTS_UNIT_FIELD_FIXTURE_H
#define TESTS_UNIT_FIELD_FIXTURE_H

// Field outputs for the statistics tests: written into a small database and
// read back through the API, so the blocks are the ones the program sees.

#include "e2e.h"
#include "field_database.h"
#include "odb.h"

/// A field output named "F" of `type` (see makeField).
odbw::FieldOutput makeField(int type, std::vector<odbw::Block> blocks);

/// One field output written into a one-frame database and opened; the
/// database stays open while the object lives.
class OpenField {
public:
    explicit OpenField(const odbw::FieldOutput& field);
    ~OpenField();
    OpenField(const OpenField&) = delete;
    OpenField& operator=(const OpenField&) = delete;

    odb_FieldOutput& field();
    odb_SequenceFieldBulkData blocks() { return field().bulkDataBlocks(); }

private:
    ScratchDir dir_;
    odb_Odb* odb_ = nullptr;
    odb_String name_;
};

/// Every configuration flag and statistics value back at its start-up value,
/// before and after each test, so that no other test sees what one set.
void resetProgramState();

#endif
