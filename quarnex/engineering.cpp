#include "engineering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "key_histogram.h"

bool maxfunction(double a, double b) { return a > b; }

int percentileRank(double percentage, int n) {
    const double rank = (percentage * static_cast<double>(n)) / 100.0;
    // Held to 0..n before the conversion, so that no percentage, however far
    // outside 0..100, converts a number int can't hold.
    if (n <= 0 || !(rank > 0.0)) return 0;
    if (rank >= static_cast<double>(n)) return n;
    return static_cast<int>(rank);
}

namespace {

// The p-th entry of list[0..n) in the order `before`, p counted from 1. Entries
// that are not numbers go to the end first, since no selection can rank them
// with a comparison that is false for them both ways; a rank beyond the
// numbers then names one of them.
template <class T, class Before>
double selectRank(T* list, int n, int p, double plain, Before before) {
    if (n <= 0 || p <= 0) return plain;
    p = std::min(p, n);
    T* numbersEnd = std::partition(list, list + n, [](T v) { return !std::isnan(v); });
    T* nth = list + (p - 1);
    if (nth < numbersEnd) std::nth_element(list, nth, numbersEnd, before);
    return static_cast<double>(*nth);
}

template <class T>
double selectMax(T* list, int n, int p, double plainMax) {
    return selectRank(list, n, p, plainMax, [](T a, T b) { return maxfunction(a, b); });
}

template <class T>
double selectMin(T* list, int n, int p, double plainMin) {
    return selectRank(list, n, p, plainMin, std::less<T>());
}

// Below this length the two selections cost less than the buckets' passes.
constexpr int kBucketsFrom = 1 << 14;

// The requested values from the histogram of the list's keys and one more
// pass over the list that collects the keys of the buckets holding the two
// ranks; the list is left as it is. False where they could differ from what
// the two selections give (see BucketSelection).
template <class T>
bool bucketValues(const ListView<T>& list, const KeyHistogram<T>& histogram, int p,
                  const EngineeringRequest& request, double& enggMin, double& enggMax) {
    BucketSelection<T> selection(histogram, p, request);
    if (!selection.usable()) return false;
    selection.reserve(histogram);
    selection.collect(list);
    return selection.resolve(enggMin, enggMax);
}

}  // namespace

template <class T>
BucketSelection<T>::BucketSelection(const KeyHistogram<T>& histogram, int p,
                                    const EngineeringRequest& request)
    : request_(request) {
    const int numbers = histogram.numbers();
    if (p > numbers) return;
    usable_ = true;
    minRank_ = p - 1;
    maxRank_ = numbers - p;
    minBucket_ = histogram.bucketOfRank(minRank_);
    maxBucket_ = histogram.bucketOfRank(maxRank_);
    shared_ = minBucket_ == maxBucket_;
    wantMin_ = request.min || shared_;
}

template <class T>
void BucketSelection<T>::reserve(const KeyHistogram<T>& part) {
    if (wantMin_)
        minKeys_.reserve(minKeys_.size() + static_cast<std::size_t>(part.count(minBucket_)));
    if (request_.max && !shared_)
        maxKeys_.reserve(maxKeys_.size() + static_cast<std::size_t>(part.count(maxBucket_)));
}

namespace {

// Entries a collection pass marks at once before it takes the marked ones,
// and the marks it tests together.
constexpr int kCollectChunk = 256;
constexpr int kMarkGroup = 8;

int roundedUp(int n) { return (n + kMarkGroup - 1) / kMarkGroup * kMarkGroup; }

}  // namespace

// The entries are marked without a branch, so that the marking runs in
// vector lanes; the few marked ones are then taken one by one. Where a
// bucket's entries are many and spread through the list, most chunks hold
// some, so no chunk is passed over whole.
template <class T>
void BucketSelection<T>::collect(const ListView<T>& part) {
    std::vector<Key>& maxInto = shared_ ? minKeys_ : maxKeys_;
    const Key minBucket = static_cast<Key>(minBucket_), maxBucket = static_cast<Key>(maxBucket_);
    const Key wantMin = wantMin_, wantMax = request_.max;
    Key keys[kCollectChunk], marks[kCollectChunk];
    for (int begin = 0; begin < part.n; begin += kCollectChunk) {
        const int n = std::min(part.n - begin, kCollectChunk);
        const T* first = part.first + begin * part.stride;
        for (int i = 0; i < n; ++i) {
            const T value = first[i * part.stride];
            const Key key = orderKey(value);
            const Key bucket = key >> KeyHistogram<T>::kShift;
            const Key number = value == value;
            const Key toMin = number & wantMin & (bucket == minBucket);
            const Key toMax = number & wantMax & (bucket == maxBucket) & (toMin ^ 1);
            keys[i] = key;
            marks[i] = toMin | (toMax << 1);
        }
        std::fill(marks + n, marks + roundedUp(n), Key(0));
        for (int group = 0; group < n; group += kMarkGroup) {
            Key any = 0;
            for (int i = group; i < group + kMarkGroup; ++i) any |= marks[i];
            if (any == 0) continue;
            for (int i = group; i < group + kMarkGroup; ++i)
                if (marks[i] != 0) (marks[i] == 1 ? minKeys_ : maxInto).push_back(keys[i]);
        }
    }
}

template <class T>
void BucketSelection<T>::append(const BucketSelection& later) {
    minKeys_.insert(minKeys_.end(), later.minKeys_.begin(), later.minKeys_.end());
    maxKeys_.insert(maxKeys_.end(), later.maxKeys_.begin(), later.maxKeys_.end());
}

// Which zero a selection finds depends on the order it leaves, and -0 prints
// apart from 0, so a zero at a rank is left to the two selections.
template <class T>
bool BucketSelection<T>::resolve(double& enggMin, double& enggMax) {
    const auto rankIn = [](std::vector<Key>& keys, int r) {
        std::nth_element(keys.begin(), keys.begin() + r, keys.end());
        return fromOrderKey<T>(keys[static_cast<std::size_t>(r)]);
    };
    const T min = request_.min ? rankIn(minKeys_, minRank_) : T(1);
    const T max = request_.max ? rankIn(shared_ ? minKeys_ : maxKeys_, maxRank_) : T(1);
    if (min == 0 || max == 0) return false;
    if (request_.min) enggMin = min;
    if (request_.max) enggMax = max;
    return true;
}

template class BucketSelection<float>;
template class BucketSelection<double>;

bool ranksByHistogram(int n) { return n >= kBucketsFrom; }

template <class T>
void engineeringValues(T* list, int n, int p, const EngineeringRequest& request, double& enggMin,
                       double& enggMax) {
    p = std::min(p, n);
    if (ranksByHistogram(n) && p > 0 && (request.min || request.max)) {
        KeyHistogram<T> histogram;
        histogram.start();
        for (int i = 0; i < n; ++i) histogram.enter(list[i]);
        if (bucketValues(ListView<T>{list, 1, n}, histogram, p, request, enggMin, enggMax)) return;
    }
    selectEngineeringValues(list, n, p, request, enggMin, enggMax);
}

template <class T>
void engineeringValues(const ListView<T>& list, const KeyHistogram<T>& histogram, int p,
                       const EngineeringRequest& request, double& enggMin, double& enggMax) {
    p = std::min(p, list.n);
    const bool buckets = histogram.started() && p > 0 && (request.min || request.max);
    if (buckets && bucketValues(list, histogram, p, request, enggMin, enggMax)) return;
    std::vector<T> copy(static_cast<std::size_t>(list.n));
    for (int i = 0; i < list.n; ++i) copy[static_cast<std::size_t>(i)] = list[i];
    selectEngineeringValues(copy.data(), list.n, p, request, enggMin, enggMax);
}

template <class T>
void selectEngineeringValues(T* list, int n, int p, const EngineeringRequest& request,
                             double& enggMin, double& enggMax) {
    if (request.min) enggMin = selectMin(list, n, p, request.plainMin);
    if (request.max) enggMax = selectMax(list, n, p, request.plainMax);
}

template void engineeringValues(float*, int, int, const EngineeringRequest&, double&, double&);
template void engineeringValues(double*, int, int, const EngineeringRequest&, double&, double&);
template void engineeringValues(const ListView<float>&, const KeyHistogram<float>&, int,
                                const EngineeringRequest&, double&, double&);
template void engineeringValues(const ListView<double>&, const KeyHistogram<double>&, int,
                                const EngineeringRequest&, double&, double&);
template void selectEngineeringValues(float*, int, int, const EngineeringRequest&, double&,
                                      double&);
template void selectEngineeringValues(double*, int, int, const EngineeringRequest&, double&,
                                      double&);
