#ifndef QUARNEX_ENGINEERING_H
#define QUARNEX_ENGINEERING_H

#include <cstddef>
#include <vector>

#include "key_histogram.h"

/// The descending order: true exactly when a is greater than b.
bool maxfunction(double a, double b);

/// P = trunc(percentage × n / 100), the product formed first, in double; held
/// to 0..n, so a percentage outside 0..100 never names a rank outside the list.
int percentileRank(double percentage, int n);

/// What a caller asks of one list: each direction, with the plain extreme that
/// stands for it at rank 0.
struct EngineeringRequest {
    bool min;
    bool max;
    double plainMin;
    double plainMax;
};

/// The engineering minimum, then the maximum, of list[0..n) on one list, each
/// only when the request asks for it (the other output is left as it is). The
/// maximum is `plainMax` when p is 0 (or less), else the p-th largest entry (p
/// above n counts as n); the minimum is `plainMin` when p is 0, else the p-th
/// smallest. Entries that are not numbers rank after the m numbers: a p above
/// m gives a not-a-number. Touches nothing outside the list. The values are
/// those, bit for bit, of `selectEngineeringValues` on the list as it stands.
/// Long lists are ranked by buckets of their values' order keys, which reads
/// the list without moving it; where the result could depend on the order a
/// selection leaves behind (a zero of either sign, or a not-a-number, at the
/// rank) the two selections run instead. Reorders the list in place only
/// then. Single-precision lists rank as floats.
template <class T>  // float or double
void engineeringValues(T* list, int n, int p, const EngineeringRequest& request, double& enggMin,
                       double& enggMax);

/// Whether a list of n entries is ranked by the histogram of its order keys;
/// a shorter one goes to the two selections straight away.
bool ranksByHistogram(int n);

/// The same values for a list read where it lies, from the histogram of its
/// entries that the caller filled while it read them (started exactly when
/// `ranksByHistogram(list.n)`, every entry entered). One more pass over the
/// list collects the keys of the buckets holding both ranks; the list itself
/// is never moved. Where the buckets can't decide, or the histogram was not
/// started, the two selections run on a copy of the list.
template <class T>  // float or double
void engineeringValues(const ListView<T>& list, const KeyHistogram<T>& histogram, int p,
                       const EngineeringRequest& request, double& enggMin, double& enggMax);

/// The keys of a list's entries in the buckets that hold its two ranks,
/// collected part by part, and the values at those ranks. Parts collected
/// apart, each into a copy of the fresh selection, and appended in the list's
/// order hold what one pass over the list collects. The rank inside a bucket
/// goes by key, so the values don't depend on the order of the keys.
template <class T>  // float or double
class BucketSelection {
public:
    using Key = typename KeyHistogram<T>::Key;

    /// The buckets of ranks p (from 1, at most `histogram.numbers()` for the
    /// selection to be `usable`) of the list whose entries `histogram` counted.
    BucketSelection(const KeyHistogram<T>& histogram, int p, const EngineeringRequest& request);
    /// False where p names a not-a-number: only the two selections can rank it.
    bool usable() const { return usable_; }
    /// Room for the keys of the two buckets of a part whose entries `part` counted.
    void reserve(const KeyHistogram<T>& part);
    /// Collects the keys of `part`'s entries in the two buckets.
    void collect(const ListView<T>& part);
    /// Takes the keys `later` collected from the part after this one's.
    void append(const BucketSelection& later);
    /// The requested values from the keys of the whole list (only when
    /// `usable`). False, leaving both outputs alone, where they could differ
    /// from what the two selections give: a zero at a rank.
    bool resolve(double& enggMin, double& enggMax);

private:
    EngineeringRequest request_;
    bool usable_ = false;
    bool shared_ = false;   // both ranks in one bucket, whose keys minKeys_ collects
    bool wantMin_ = false;  // the minimum's bucket is collected
    int minRank_ = 0;       // the ranks inside their buckets
    int maxRank_ = 0;
    std::size_t minBucket_ = 0;
    std::size_t maxBucket_ = 0;
    std::vector<Key> minKeys_;
    std::vector<Key> maxKeys_;
};

/// The rule itself, the one reference of the engineering values: two partial
/// selections (std::nth_element, never a sort) on the list as it stands, the
/// minimum's first, after the not-a-numbers have been moved behind the
/// numbers. Reorders the list in place. `engineeringValues` runs it for short
/// lists and wherever its buckets can't decide.
template <class T>  // float or double
void selectEngineeringValues(T* list, int n, int p, const EngineeringRequest& request,
                             double& enggMin, double& enggMax);

#endif
