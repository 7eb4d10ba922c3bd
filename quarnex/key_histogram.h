#ifndef QUARNEX_KEY_HISTOGRAM_H
#define QUARNEX_KEY_HISTOGRAM_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

/// The unsigned integer type of a T's order key.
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

/// An unsigned integer ordered as the numbers are: a negative number has every
/// bit flipped, any other only its sign bit, so -0 keys just below +0. Without
/// a branch, so that a loop of keys runs in vector lanes.
template <class T, class K = typename OrderKey<T>::type>
K orderKey(T value) {
    K bits;
    std::memcpy(&bits, &value, sizeof bits);
    constexpr int kTop = static_cast<int>(sizeof(K)) * 8 - 1;
    const K negative = static_cast<K>(static_cast<std::make_signed_t<K>>(bits) >> kTop);
    return bits ^ (negative | kSignBit<K>);
}

/// The number whose order key `key` is.
template <class T, class K = typename OrderKey<T>::type>
T fromOrderKey(K key) {
    const K bits = (key & kSignBit<K>) ? key & ~kSignBit<K> : ~key;
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

/// A list read where it lies: n entries, each `stride` values after the one
/// before (a column of a block's rows, or a plain array at stride 1).
template <class T>
struct ListView {
    const T* first = nullptr;
    std::ptrdiff_t stride = 1;
    int n = 0;

    T operator[](int i) const { return first[static_cast<std::ptrdiff_t>(i) * stride]; }
};

/// How many of a list's numbers fall in each bucket of their order keys' top
/// bits, filled value by value; a rank among the numbers then needs a
/// selection only inside the bucket that holds it. Not-a-numbers are not
/// counted. A histogram that was not started holds no buckets. Each group of
/// kGroupBuckets neighbouring buckets keeps their total as well, so a rank's
/// bucket is found through the groups, and a histogram started again clears
/// only the groups that counted something, keeping its memory: a list costs
/// what its entries cost, not what its 2^kBits buckets would.
template <class T>
class KeyHistogram {
public:
    using Key = typename OrderKey<T>::type;
    static constexpr int kBits = 16;
    static constexpr int kShift = static_cast<int>(sizeof(Key)) * 8 - kBits;
    static constexpr int kGroupBits = 4;
    static constexpr std::size_t kGroupBuckets = std::size_t(1) << kGroupBits;

    /// Every bucket empty; counting may begin.
    void start() {
        if (counts_.empty()) {
            counts_.assign(std::size_t(1) << kBits, 0);
            groups_.assign(std::size_t(1) << (kBits - kGroupBits), 0);
        } else {
            for (std::size_t g = 0; g < groups_.size(); ++g) {
                if (groups_[g] == 0) continue;
                std::fill_n(counts_.begin() + static_cast<std::ptrdiff_t>(g * kGroupBuckets),
                            kGroupBuckets, 0);
                groups_[g] = 0;
            }
        }
        numbers_ = 0;
        started_ = true;
    }
    /// Holds no buckets again, as before `start`.
    void stop() { started_ = false; }
    bool started() const { return started_; }
    /// Counts one value (only after `start`).
    void enter(T value) {
        if (std::isnan(value)) return;
        const std::size_t bucket = bucketOfKey(orderKey(value));
        ++counts_[bucket];
        ++groups_[bucket >> kGroupBits];
        ++numbers_;
    }
    /// Counts values[0..n), as enter(value) one by one would.
    void enter(const T* values, int n) {
        int* counts = counts_.data();
        int* groups = groups_.data();
        int numbers = 0;
        for (int i = 0; i < n; ++i) {
            if (std::isnan(values[i])) continue;
            const std::size_t bucket = bucketOfKey(orderKey(values[i]));
            ++counts[bucket];
            ++groups[bucket >> kGroupBits];
            ++numbers;
        }
        numbers_ += numbers;
    }
    /// Counts every number `other` counted, as if they had entered here
    /// (both started, or `other` not started: then nothing changes).
    void add(const KeyHistogram& other) {
        if (!other.started()) return;
        for (std::size_t b = 0; b < counts_.size(); ++b) counts_[b] += other.counts_[b];
        for (std::size_t g = 0; g < groups_.size(); ++g) groups_[g] += other.groups_[g];
        numbers_ += other.numbers_;
    }
    int numbers() const { return numbers_; }
    static std::size_t bucketOfKey(Key key) { return static_cast<std::size_t>(key >> kShift); }
    /// The bucket holding ascending rank r (from 0, below `numbers()`); r is
    /// left as the rank inside that bucket.
    std::size_t bucketOfRank(int& r) const {
        std::size_t group = 0;
        while (r >= groups_[group]) r -= groups_[group++];
        std::size_t bucket = group * kGroupBuckets;
        while (r >= counts_[bucket]) r -= counts_[bucket++];
        return bucket;
    }
    int count(std::size_t bucket) const { return counts_[bucket]; }

private:
    std::vector<int> counts_;
    std::vector<int> groups_;  // the sum of each kGroupBuckets buckets
    int numbers_ = 0;
    bool started_ = false;
};

#endif
