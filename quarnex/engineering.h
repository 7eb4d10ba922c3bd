#ifndef QUARNEX_ENGINEERING_H
#define QUARNEX_ENGINEERING_H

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

/// The rule itself, the one reference of the engineering values: two partial
/// selections (std::nth_element, never a sort) on the list as it stands, the
/// minimum's first, after the not-a-numbers have been moved behind the
/// numbers. Reorders the list in place. `engineeringValues` runs it for short
/// lists and wherever its buckets can't decide.
template <class T>  // float or double
void selectEngineeringValues(T* list, int n, int p, const EngineeringRequest& request,
                             double& enggMin, double& enggMax);

#endif
