#ifndef QUARNEX_RUNNING_EXTREMES_H
#define QUARNEX_RUNNING_EXTREMES_H

#include <cfloat>

#include "result_lines.h"

/// A line group before any value: max and enggmax at -DBL_MAX, min and enggmin
/// at DBL_MAX, the start values the writers recognise.
constexpr GroupValues kGroupStart = {-DBL_MAX, DBL_MAX, -DBL_MAX, DBL_MAX};

/// Takes `value` into a running maximum and minimum. Both tests are strict, so
/// a value that is not a number never becomes an extreme.
inline void takeExtremes(double value, double& max, double& min) {
    if (value > max) max = value;
    if (min > value) min = value;
}

/// Sets a running maximum and minimum to their start: -DBL_MAX and DBL_MAX.
inline void startExtremes(double& max, double& min) {
    max = -DBL_MAX;
    min = DBL_MAX;
}

/// Takes one part's statistics into the statistics of the whole: its maxima
/// where greater, its minima where smaller. The tests are strict, so a part
/// that still holds its start values, or a value that is not a number,
/// changes nothing.
inline void mergeGroup(GroupValues& whole, const GroupValues& part) {
    if (part.max > whole.max) whole.max = part.max;
    if (part.min < whole.min) whole.min = part.min;
    if (part.enggMax > whole.enggMax) whole.enggMax = part.enggMax;
    if (part.enggMin < whole.enggMin) whole.enggMin = part.enggMin;
}

#endif
