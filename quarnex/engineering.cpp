#include "engineering.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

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
// How many of an order key's top bits name its bucket.
constexpr int kBucketBits = 16;

template <class T>
struct OrderKey;
template <>
struct OrderKey<float> {
    using type = std::uint32_t;
};
template <>
struct OrderKey<double> {
    using type = std::uint64_t;
};

template <class K>
constexpr K kSignBit = K(1) << (sizeof(K) * 8 - 1);

// An unsigned integer ordered as the numbers are: a negative number has every
// bit flipped, any other only its sign bit, so -0 keys just below +0.
template <class T, class K = typename OrderKey<T>::type>
K orderKey(T value) {
    K bits;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & kSignBit<K>) ? ~bits : bits | kSignBit<K>;
}

template <class T, class K = typename OrderKey<T>::type>
T fromOrderKey(K key) {
    const K bits = (key & kSignBit<K>) ? key & ~kSignBit<K> : ~key;
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// How many of a list's numbers fall in each bucket of their order keys' top
// bits; a rank among the numbers then needs a selection only inside the one
// bucket that holds it.
template <class T>
class Buckets {
public:
    using Key = typename OrderKey<T>::type;
    static constexpr int kShift = static_cast<int>(sizeof(Key)) * 8 - kBucketBits;

    Buckets(const T* list, int n) : list_(list), n_(n), counts_(std::size_t(1) << kBucketBits) {
        for (int i = 0; i < n; ++i) {
            if (std::isnan(list[i])) continue;
            ++counts_[orderKey(list[i]) >> kShift];
            ++numbers_;
        }
    }
    int numbers() const { return numbers_; }
    /// The number at ascending rank r (from 0, below `numbers()`). False when
    /// it is a zero: which zero a selection finds depends on the order it
    /// leaves, and -0 prints apart from 0.
    bool valueAt(int r, T& value) const {
        std::size_t bucket = 0;
        while (r >= counts_[bucket]) r -= counts_[bucket++];
        std::vector<Key> keys;
        keys.reserve(static_cast<std::size_t>(counts_[bucket]));
        for (int i = 0; i < n_; ++i) {
            const Key key = orderKey(list_[i]);
            if ((key >> kShift) == bucket && !std::isnan(list_[i])) keys.push_back(key);
        }
        std::nth_element(keys.begin(), keys.begin() + r, keys.end());
        value = fromOrderKey<T>(keys[static_cast<std::size_t>(r)]);
        return value != 0;
    }

private:
    const T* list_;
    int n_;
    std::vector<int> counts_;
    int numbers_ = 0;
};

// The requested values from the buckets, the list left as it is; false where
// they could differ from what the two selections give.
template <class T>
bool bucketValues(const T* list, int n, int p, const EngineeringRequest& request,
                  double& enggMin, double& enggMax) {
    const Buckets<T> buckets(list, n);
    const int numbers = buckets.numbers();
    if (p > numbers) return false;  // the rank names a not-a-number
    T min = 0;
    T max = 0;
    if (request.min && !buckets.valueAt(p - 1, min)) return false;
    if (request.max && !buckets.valueAt(numbers - p, max)) return false;
    if (request.min) enggMin = min;
    if (request.max) enggMax = max;
    return true;
}

}  // namespace

template <class T>
void engineeringValues(T* list, int n, int p, const EngineeringRequest& request, double& enggMin,
                       double& enggMax) {
    p = std::min(p, n);
    const bool buckets = n >= kBucketsFrom && p > 0 && (request.min || request.max);
    if (buckets && bucketValues(list, n, p, request, enggMin, enggMax)) return;
    selectEngineeringValues(list, n, p, request, enggMin, enggMax);
}

template <class T>
void selectEngineeringValues(T* list, int n, int p, const EngineeringRequest& request,
                             double& enggMin, double& enggMax) {
    if (request.min) enggMin = selectMin(list, n, p, request.plainMin);
    if (request.max) enggMax = selectMax(list, n, p, request.plainMax);
}

template void engineeringValues(float*, int, int, const EngineeringRequest&, double&, double&);
template void engineeringValues(double*, int, int, const EngineeringRequest&, double&, double&);
template void selectEngineeringValues(float*, int, int, const EngineeringRequest&, double&,
                                      double&);
template void selectEngineeringValues(double*, int, int, const EngineeringRequest&, double&,
                                      double&);
