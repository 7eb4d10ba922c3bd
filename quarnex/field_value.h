#ifndef QUARNEX_FIELD_VALUE_H
#define QUARNEX_FIELD_VALUE_H

#include <cstddef>

#include "component_slots.h"
#include "odb.h"
#include "release.h"

/// The components one extraction hands back: a vector value's three (0.0
/// where its data ends first), a tensor value's present slots, the k-th present
/// slot in slot order from data position k. Slots the data does not reach keep
/// what they held.
struct ValueComponents {
    double vector[3];
    double tensor[kSlotCount];
    int slotsFilled;  // present slots, counted in slot order, the data reached
};

/// The characteristic quantity of a value; with component statistics on, its
/// components into `components` (slotsFilled 0 unless tensor components were
/// handed back).
double odbE_printFieldValue(const odb_FieldValue& value, const bool (&present)[kSlotCount],
                            ValueComponents& components);
/// Invariant `index` 0 to 8 of a value, -DBL_MAX for any other index.
double odbE_getTensorValue(const odb_FieldValue& value, int index);

/// One row of a block's values where it lies, read as a value's data is.
template <class T>
struct RowData {
    const T* first;
    int width;

    int size() const { return width; }
    T operator[](int k) const { return first[k]; }
};

/// Row `row` of a block's values, `width` to a row.
template <class T>
RowData<T> rowOf(const T* values, int row, int width) {
    return {values + static_cast<std::ptrdiff_t>(row) * width, width};
}

/// Hands `use` the data of `source` (a value or a run of values) in its own
/// precision: one read.
template <class Source, class Use>
auto withData(const Source& source, Use use) {
    if (source.precision() != odb_Enum::SINGLE_PRECISION) return use(source.dataDouble());
    return use(source.data());
}

/// The data that components are read from. Older releases read them as single
/// precision whatever the source holds, so double data raises the API's
/// precision exception there.
template <class Source, class Use>
auto withComponentData(const Source& source, Use use) {
    if constexpr (kReadsComponentsInTheirPrecision)
        return withData(source, use);
    else
        return use(source.data());
}

/// Position `k` of the data, widened to double; 0.0 where the data ends first
/// (a 2-D vector has no third component).
template <class Data>
double datumOrZero(const Data& data, int k) {
    return k < data.size() ? static_cast<double>(data[k]) : 0.0;
}

/// A vector's three components.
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

#endif
