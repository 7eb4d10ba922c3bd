/*
 * Wraps the storage of a test database so that each field-data read is logged. RecordingStorage
 * forwards path, structure, field and history reads to the storage it owns, and before each field
 * read appends the field and kinds to the shared ReadLog under the log's mutex. ReadLog::taken
 * copies the list under that same mutex, and ReadLog::of filters that copy down to one field.
 * openRecorded first writes the database into the scratch directory, then opens its storage and
 * hands the wrapped storage to the API's opener.
 */
#include "recorded_reads.h"

#include <algorithm>

#include "lifecycle.h"
#include "storage.h"

namespace {

/// A database file that records each read of field data.
class RecordingStorage : public odb_detail::StorageFile {
public:
    RecordingStorage(std::unique_ptr<odb_detail::StorageFile> file, std::shared_ptr<ReadLog> log)
        : file_(std::move(file)), log_(std::move(log)) {}
    const std::string& path() const override { return file_->path(); }
    const odb_detail::DatabaseInfo& structure() const override { return file_->structure(); }
    std::vector<odb_detail::BlockArrays> readField(int step, int frame, int field,
                                                   unsigned kinds) const override {
        {
            std::lock_guard<std::mutex> lock(log_->mutex);
            // The read is logged before it is forwarded, so a read whose forwarding throws is
            // still in the log.
            log_->reads.push_back({field, kinds});
        }
        return file_->readField(step, frame, field, kinds);
    }
    std::vector<std::vector<float>> readHistory(int step, int region, int output) const override {
        return file_->readHistory(step, region, output);
    }

private:
    std::unique_ptr<odb_detail::StorageFile> file_;
    std::shared_ptr<ReadLog> log_;
};

}  // namespace

void PrintTo(const Read& read, std::ostream* out) {
    *out << "{field " << read.field << ", kinds " << read.kinds << "}";
}

unsigned elementLabelsKind() { return odb_detail::kElementLabels; }

Reads ReadLog::taken() {
    std::lock_guard<std::mutex> lock(mutex);
    return reads;
}

Reads ReadLog::of(int field) {
    Reads all = taken();
    all.erase(
        std::remove_if(all.begin(), all.end(), [field](const Read& r) { return r.field != field; }),
        all.end());
    return all;
}

odb_Odb& openRecorded(const ScratchDir& dir, const std::string& name,
                      const odbw::Database& database, std::shared_ptr<ReadLog> log) {
    dir.writeDatabase(name, database);
    return odb_detail::openFromStorage(std::make_unique<RecordingStorage>(
        odb_detail::openStorage(dir.file(name)), std::move(log)));
}
