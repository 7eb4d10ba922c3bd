#ifndef QUARNEX_SET_LIST_H
#define QUARNEX_SET_LIST_H

#include <cstddef>
#include <vector>

#include "engineering.h"
#include "key_histogram.h"

/// One working list of a set pass: the doubles a selection ranks, in the order
/// they came, and, for a list long enough to be ranked by buckets, the
/// histogram of their keys, filled as they come. A list that was never told
/// to expect entries takes none and ranks as the plain extremes.
class SetList {
public:
    /// The list will receive `count` entries.
    void expect(int count) {
        taken_ = true;
        entries_.reserve(static_cast<std::size_t>(count));
        if (ranksByHistogram(count)) histogram_.start();
    }
    void add(double value) {
        if (!taken_) return;
        entries_.push_back(value);
        if (histogram_.started()) histogram_.enter(value);
    }
    /// The engineering values at rank p over the entries, as engineeringValues
    /// gives them on the list.
    void select(int p, const EngineeringRequest& request, double& enggMin, double& enggMax) const {
        const ListView<double> view{entries_.data(), 1, static_cast<int>(entries_.size())};
        engineeringValues(view, histogram_, p, request, enggMin, enggMax);
    }

private:
    bool taken_ = false;
    std::vector<double> entries_;
    KeyHistogram<double> histogram_;
};

#endif
