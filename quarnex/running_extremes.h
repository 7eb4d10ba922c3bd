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

#endif
