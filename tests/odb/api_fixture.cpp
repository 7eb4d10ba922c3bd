#include "api_fixture.h"

#include "lifecycle.h"

std::vector<odb_detail::BlockArrays> FailingStorage::readField(int step, int frame, int field,
                                                               unsigned kinds) const {
    if (failReads_) throw odb_Exception(path() + ": the arrays are unreadable");
    return file_->readField(step, frame, field, kinds);
}

std::vector<std::vector<float>> FailingStorage::readHistory(int step, int region, int output) const {
    if (failReads_) throw odb_Exception(path() + ": the samples are unreadable");
    return file_->readHistory(step, region, output);
}

odb_Odb& openWritten(const ScratchDir& dir, const odbw::Database& database, bool failReads) {
    static int written = 0;
    const std::string name = "written-" + std::to_string(++written) + ".odb";
    dir.writeDatabase(name, database);
    return odb_detail::openFromStorage(
        std::make_unique<FailingStorage>(odb_detail::openStorage(dir.file(name)), failReads));
}

odbw::Database oneFrame(std::vector<odbw::FieldOutput> fields) {
    odbw::Database database;
    database.name = "model";
    odbw::Frame frame;
    frame.description = "Increment 1";
    frame.incrementNumber = 1;
    frame.fieldOutputs = std::move(fields);
    database.steps.push_back({"Step-1", -1.0, {}, {}, {}, {}, {frame}});
    return database;
}

odb_FieldOutput& firstField(odb_Odb& odb) {
    return odb.steps().at(0).second.frames()[0].fieldOutputs().at(0).second;
}
