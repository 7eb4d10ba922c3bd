#ifndef QUARNEX_SET_LIST_H
#define QUARNEX_SET_LIST_H

#include <cstddef>
#include <limits>
#include <vector>

#include "engineering.h"
#include "key_histogram.h"
#include "running_extremes.h"

/// One working list of a set pass: the numbers a selection ranks, in the order
/// they came, and, for a list long enough to be ranked by buckets, the
/// histogram of their keys, filled as they come. A list whose entries are all
/// widened floats keeps and ranks them as floats, which gives the same values
/// as ranking the doubles (widening keeps every order and every bit) with
/// finer buckets and half the memory. A list that was never told to expect
/// entries, or was cleared since, takes none and ranks as the plain extremes.
/// A list used again for another set keeps its memory, so a pass over many
/// sets touches no fresh page.
class SetList {
public:
    /// The list will receive `count` entries; `singles`: each is a float widened.
    void expect(int count, bool singles) {
        taken_ = true;
        singles_ = singles;
        if (singles)
            floats_.expect(count);
        else
            doubles_.expect(count);
    }
    /// Takes no entries until told to expect them again.
    void clear() {
        taken_ = false;
        floats_.clear();
        doubles_.clear();
    }
    /// Takes values[0..n), in order, each as add(value) would.
    template <class V>  // float or double
    void add(const V* values, int n) {
        if (!taken_) return;
        if (singles_)
            floats_.add(values, n);
        else
            doubles_.add(values, n);
    }
    /// The engineering values at rank p over the entries, as engineeringValues
    /// gives them on the list of the doubles.
    void select(int p, const EngineeringRequest& request, double& enggMin,
                double& enggMax) const {
        if (singles_)
            floats_.select(p, request, enggMin, enggMax);
        else
            doubles_.select(p, request, enggMin, enggMax);
    }

private:
    template <class T>
    struct Entries {
        std::vector<T> values;  // the first `size` are the entries; never shrinks
        std::size_t size = 0;
        KeyHistogram<T> histogram;

        void expect(int count) {
            size = 0;
            if (values.size() < static_cast<std::size_t>(count))
                values.resize(static_cast<std::size_t>(count));
            if (ranksByHistogram(count))
                histogram.start();
            else
                histogram.stop();
        }
        void clear() {
            size = 0;
            histogram.stop();
        }
        template <class V>
        void add(const V* from, int n) {
            if (values.size() < size + static_cast<std::size_t>(n)) values.resize(size + n);
            T* into = values.data() + size;
            for (int i = 0; i < n; ++i) into[i] = static_cast<T>(from[i]);
            size += static_cast<std::size_t>(n);
            if (histogram.started()) histogram.enter(into, n);
        }
        void select(int p, const EngineeringRequest& request, double& enggMin,
                    double& enggMax) const {
            const ListView<T> view{values.data(), 1, static_cast<int>(size)};
            engineeringValues(view, histogram, p, request, enggMin, enggMax);
        }
    };
    bool taken_ = false;
    bool singles_ = false;
    Entries<float> floats_;
    Entries<double> doubles_;
};

/// Values[0..n) into the extremes as entering them one by one in order
/// would. The extremes of a few interleaved lanes run in vector lanes; their
/// largest and smallest are the tile's, bit for bit, unless one is a zero:
/// which zero entered first depends on the order, so such a tile enters
/// one by one instead.
template <class V>  // float or double
void enterExtremes(const V* values, int n, Extremes<double>& range) {
    constexpr int kLanes = 4;
    constexpr V kLow = -std::numeric_limits<V>::infinity();
    V max[kLanes] = {kLow, kLow, kLow, kLow};
    V min[kLanes] = {-kLow, -kLow, -kLow, -kLow};
    int i = 0;
    for (; i + kLanes <= n; i += kLanes)
        for (int l = 0; l < kLanes; ++l) {
            const V v = values[i + l];
            max[l] = v > max[l] ? v : max[l];
            min[l] = v < min[l] ? v : min[l];
        }
    for (; i < n; ++i) {
        max[0] = values[i] > max[0] ? values[i] : max[0];
        min[0] = values[i] < min[0] ? values[i] : min[0];
    }
    V top = kLow, bottom = -kLow;
    for (int l = 0; l < kLanes; ++l) {
        if (max[l] > top) top = max[l];
        if (min[l] < bottom) bottom = min[l];
    }
    if (top == 0 || bottom == 0) {
        for (int j = 0; j < n; ++j) range.enter(values[j]);
        return;
    }
    range.merge(Extremes<double>{static_cast<double>(top), static_cast<double>(bottom)});
}

/// Values[0..n) into a list and into the extremes.
template <class V>  // float or double
void enterTile(const V* values, int n, SetList& list, Extremes<double>& range) {
    enterExtremes(values, n, range);
    list.add(values, n);
}

#endif
