#ifndef QUARNEX_RUNNING_EXTREMES_H
#define QUARNEX_RUNNING_EXTREMES_H

#include <limits>

/// The largest and the smallest of the values that entered, from the start
/// values of T's precision: max at the lowest finite T, min at the highest.
/// Both tests are strict, so a value that is not a number never enters.
template <class T>
struct Extremes {
    static constexpr T kMaxStart = -std::numeric_limits<T>::max();
    static constexpr T kMinStart = std::numeric_limits<T>::max();

    T max = kMaxStart;
    T min = kMinStart;

    void enter(T value) {
        if (value > max) max = value;
        if (value < min) min = value;
    }
    /// Takes another pair's maximum where greater and minimum where smaller.
    void merge(const Extremes& other) {
        if (other.max > max) max = other.max;
        if (other.min < min) min = other.min;
    }
    /// Whether the maximum or the minimum still holds its start: nothing
    /// reached it.
    bool maxAtStart() const { return max == kMaxStart; }
    bool minAtStart() const { return min == kMinStart; }
};

/// The same pair in double precision; a float's start values stay what they
/// are, widened exactly.
template <class T>
Extremes<double> widened(const Extremes<T>& extremes) {
    return {static_cast<double>(extremes.max), static_cast<double>(extremes.min)};
}

/// The four statistics of one quantity: the extremes of its values and its
/// engineering maximum and minimum, all at their start until set.
struct GroupValues {
    Extremes<double> range;
    Extremes<double> engg;
};

/// Takes one part's statistics into the statistics of the whole: its maxima
/// where greater, its minima where smaller. A part that still holds its start
/// values, or a value that is not a number, changes nothing.
inline void mergeGroup(GroupValues& whole, const GroupValues& part) {
    whole.range.merge(part.range);
    whole.engg.merge(part.engg);
}

#endif
