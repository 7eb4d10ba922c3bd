#include "field_value.h"

#include <cfloat>

#include "config.h"
#include "field_types.h"
#include "invariants.h"
#include "release.h"

namespace {

/// Hands `use` the value's data in its own precision: one read per value.
template <class Use>
auto withData(const odb_FieldValue& value, Use use) {
    if (value.precision() != odb_Enum::SINGLE_PRECISION) return use(value.dataDouble());
    return use(value.data());
}

/// The data that components are read from. Older releases read them as single
/// precision whatever the value holds, so double data raises the API's
/// precision exception there.
template <class Use>
auto withComponentData(const odb_FieldValue& value, Use use) {
    if constexpr (kReadsComponentsInTheirPrecision)
        return withData(value, use);
    else
        return use(value.data());
}

/// Position `k` of the data, 0.0 where the data ends first (a 2-D vector has
/// no third component).
template <class Data>
double datumOrZero(const Data& data, int k) {
    return k < data.size() ? static_cast<double>(data[k]) : 0.0;
}

template <class Data>
void handBackVector(const Data& data, ValueComponents& components) {
    for (int c = 0; c < 3; ++c) components.vector[c] = datumOrZero(data, c);
}

/// The k-th present slot takes data position k; present slots beyond the end
/// of the data receive nothing. Returns how many slots received a component.
template <class Data>
int handBackTensor(const Data& data, const bool (&present)[kSlotCount],
                   ValueComponents& components) {
    int k = 0;
    for (int s = 0; s < kSlotCount && k < data.size(); ++s)
        if (present[s]) components.tensor[s] = static_cast<double>(data[k++]);
    return k;
}

}  // namespace

double odbE_printFieldValue(const odb_FieldValue& value, const bool (&present)[kSlotCount],
                            ValueComponents& components) {
    components.slotsFilled = 0;
    const odb_Enum::odb_DataTypeEnum type = value.type();
    if (type == odb_Enum::SCALAR)
        return withData(value, [](const auto& data) { return datumOrZero(data, 0); });
    if (type == odb_Enum::VECTOR) {
        if (extract_field_components)
            withComponentData(value, [&](const auto& data) { handBackVector(data, components); });
        return value.magnitude();
    }
    if (isTensorKind(type)) {
        if (extract_field_components)
            components.slotsFilled = withComponentData(value, [&](const auto& data) {
                return handBackTensor(data, present, components);
            });
        return value.mises();
    }
    return 0.0;
}

double odbE_getTensorValue(const odb_FieldValue& value, int index) {
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(kInvariantCount)) return -DBL_MAX;
    return (value.*kInvariantTable[index].accessor)();
}
