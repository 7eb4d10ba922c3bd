#include "engineering.h"

#include <algorithm>
#include <cmath>
#include <functional>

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

}  // namespace

double engineeringMax(double* list, int n, int p, double plainMax) {
    return selectMax(list, n, p, plainMax);
}

double engineeringMax(float* list, int n, int p, double plainMax) {
    return selectMax(list, n, p, plainMax);
}

double engineeringMin(double* list, int n, int p, double plainMin) {
    return selectMin(list, n, p, plainMin);
}

double engineeringMin(float* list, int n, int p, double plainMin) {
    return selectMin(list, n, p, plainMin);
}
