/*
 * Opens test databases through the API's storage layer. FailingStorage wraps a file-backed storage
 * and can make every array or sample read throw while the structure still reads normally.
 * MemoryStorage serves a database from the writer's in-memory form, describing and checking its
 * structure as a file's would be. openWritten writes a uniquely named file and opens it through
 * FailingStorage; OpenDatabase starts the API, opens from memory, and closes the database and ends
 * the API when destroyed.
 */
#include "open_database.h"

#include <memory>
#include <utility>
#include <vector>

#include "lifecycle.h"
#include "storage_checks.h"
#include "storage_description.h"

namespace {

template <typename T>
void copyInto(odb_detail::RawVector<T>& to, const std::vector<T>& from, bool wanted) {
    // Kinds not asked for stay empty, so a read of some arrays leaves the others unfilled.
    if (wanted) to.assign(from.begin(), from.end());
}

/// The arrays of `kinds` of a written block, as a read of them gives them.
odb_detail::BlockArrays arraysOf(const odbw::Block& block, unsigned kinds) {
    odb_detail::BlockArrays arrays;
    // Both value arrays follow kValues; a block fills only one of them, by its precision, so the
    // other stays empty.
    copyInto(arrays.data, block.data, kinds & odb_detail::kValues);
    copyInto(arrays.dataDouble, block.dataDouble, kinds & odb_detail::kValues);
    copyInto(arrays.elementLabels, block.elementLabels, kinds & odb_detail::kElementLabels);
    copyInto(arrays.integrationPoints, block.integrationPoints,
             kinds & odb_detail::kIntegrationPoints);
    copyInto(arrays.nodeLabels, block.nodeLabels, kinds & odb_detail::kNodeLabels);
    return arrays;
}

/// A database file whose arrays raise when `failReads`, while its structure
/// reads as usual.
class FailingStorage final : public odb_detail::StorageFile {
public:
    FailingStorage(std::unique_ptr<odb_detail::StorageFile> file, bool failReads)
        : file_(std::move(file)), failReads_(failReads) {}
    const std::string& path() const override { return file_->path(); }
    const odb_detail::DatabaseInfo& structure() const override { return file_->structure(); }
    std::vector<odb_detail::BlockArrays> readField(int step, int frame, int field,
                                                   unsigned kinds) const override {
        // The error names the file, and only array reads fail; structure() still answers.
        if (failReads_) throw odb_Exception(path() + ": the arrays are unreadable");
        return file_->readField(step, frame, field, kinds);
    }
    std::vector<std::vector<float>> readHistory(int step, int region, int output) const override {
        if (failReads_) throw odb_Exception(path() + ": the samples are unreadable");
        return file_->readHistory(step, region, output);
    }

private:
    std::unique_ptr<odb_detail::StorageFile> file_;
    bool failReads_;
};

/// A database as it was written, with no file behind it.
class MemoryStorage final : public odb_detail::StorageFile {
public:
    explicit MemoryStorage(const odbw::Database& database)
        : database_(database), structure_(odb_detail::describe(database)) {
        // Checking at construction makes a database the writer would refuse raise here, inside
        // OpenDatabase's try.
        odb_detail::checkStructure(path_, structure_);
    }
    const std::string& path() const override { return path_; }
    const odb_detail::DatabaseInfo& structure() const override { return structure_; }
    std::vector<odb_detail::BlockArrays> readField(int step, int frame, int field,
                                                   unsigned kinds) const override {
        const odbw::FieldOutput& output = database_.steps[step].frames[frame].fieldOutputs[field];
        std::vector<odb_detail::BlockArrays> arrays;
        for (const odbw::Block& block : output.blocks) arrays.push_back(arraysOf(block, kinds));
        return arrays;
    }
    std::vector<std::vector<float>> readHistory(int step, int region, int output) const override {
        return database_.steps[step].historyRegions[region].outputs[output].samples;
    }

private:
    // Every memory database reports the same path, model.odb.
    const std::string path_ = "model.odb";
    const odbw::Database database_;
    const odb_detail::DatabaseInfo structure_;
};

}  // namespace

odb_Odb& openWritten(const ScratchDir& dir, const odbw::Database& database, bool failReads) {
    // A counter shared by all calls names the files written-1.odb, written-2.odb and so on, so
    // repeated opens in one directory overwrite nothing.
    static int written = 0;
    const std::string name = "written-" + std::to_string(++written) + ".odb";
    dir.writeDatabase(name, database);
    return odb_detail::openFromStorage(
        std::make_unique<FailingStorage>(odb_detail::openStorage(dir.file(name)), failReads));
}

OpenDatabase::OpenDatabase(const odbw::Database& database) {
    odb_initializeAPI();
    try {
        // If opening throws, the API is ended before rethrowing, since no destructor runs for a
        // constructor that fails.
        odb_ = &odb_detail::openFromStorage(std::make_unique<MemoryStorage>(database));
    } catch (...) {
        odb_finalizeAPI();
        throw;
    }
}

OpenDatabase::~OpenDatabase() {
    // The database is closed before the API ends.
    odb_->close();
    odb_finalizeAPI();
}

odb_FieldOutput& OpenDatabase::field(const std::string& name) {
    // Frames share their field outputs with every copy.
    odb_Frame frame = odb_->steps().at(0).second.frames()[0];
    // The returned reference points into the shared field outputs, so it stays valid after `frame`
    // goes out of scope.
    return frame.fieldOutputs()[odb_String(name)];
}
