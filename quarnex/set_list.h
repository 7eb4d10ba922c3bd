#ifndef QUARNEX_SET_LIST_H
#define QUARNEX_SET_LIST_H

#include <cstddef>
#include <vector>

#include "engineering.h"
#include "key_histogram.h"

/// One working list of a set pass: the numbers a selection ranks, in the order
/// they came, and, for a list long enough to be ranked by buckets, the
/// histogram of their keys, filled as they come. A list whose entries are all
/// widened floats keeps and ranks them as floats, which gives the same values
/// as ranking the doubles (widening keeps every order and every bit) with
/// finer buckets and half the memory. A list that was never told to expect
/// entries takes none and ranks as the plain extremes.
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
    void add(double value) {
        if (!taken_) return;
        if (singles_)
            floats_.add(static_cast<float>(value));
        else
            doubles_.add(value);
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
        std::vector<T> values;
        KeyHistogram<T> histogram;

        void expect(int count) {
            values.reserve(static_cast<std::size_t>(count));
            if (ranksByHistogram(count)) histogram.start();
        }
        void add(T value) {
            values.push_back(value);
            if (histogram.started()) histogram.enter(value);
        }
        void select(int p, const EngineeringRequest& request, double& enggMin,
                    double& enggMax) const {
            const ListView<T> view{values.data(), 1, static_cast<int>(values.size())};
            engineeringValues(view, histogram, p, request, enggMin, enggMax);
        }
    };
    bool taken_ = false;
    bool singles_ = false;
    Entries<float> floats_;
    Entries<double> doubles_;
};

#endif
