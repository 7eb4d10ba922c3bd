/*
 * Holds a database's built objects and hands out its repositories. close releases the file and
 * cached arrays, while the objects stay reachable.
 */
#include "odb_Odb.h"

#include "detail.h"

odb_Odb::odb_Odb(std::unique_ptr<odb_detail::OdbData> data) : data_(std::move(data)) {}

odb_Odb::~odb_Odb() = default;

odb_String odb_Odb::name(ZMTBasStringMode) const { return data_->name; }

void odb_Odb::close() {
    data_->link->readAhead.drop();
    data_->link->file.reset();
    data_->link->latest.reset();
}

odb_Assembly& odb_Odb::rootAssembly() { return data_->assembly; }
odb_PartRepository& odb_Odb::parts() { return data_->parts; }
odb_StepRepository& odb_Odb::steps() { return data_->steps; }
