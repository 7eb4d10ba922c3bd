/*
 * A set made by default or given null data shares one static empty SetData, so data_ is never null
 * and name() needs no check.
 */
#include "odb_Model.h"

#include "detail.h"

namespace {

const std::shared_ptr<const odb_detail::SetData>& noMembers() {
    static const auto empty = std::make_shared<const odb_detail::SetData>();
    return empty;
}

}  // namespace

odb_Set::odb_Set() : data_(noMembers()) {}

odb_Set::odb_Set(std::shared_ptr<const odb_detail::SetData> data)
    : data_(data ? std::move(data) : noMembers()) {}

odb_String odb_Set::name() const { return data_->name; }
