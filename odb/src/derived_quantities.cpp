#include "derived_quantities.h"

#include <algorithm>
#include <cmath>

#include "row_workers.h"

namespace odb_detail {

namespace {

enum Slot { S11, S22, S33, S12, S13, S23 };

const char* const kSlotDigits[kTensorSlots] = {"11", "22", "33", "12", "13", "23"};

template <class T>
Tensor gather(const T* row, int width, const TensorColumns& columns) {
    Tensor s{};
    for (int k = 0; k < kTensorSlots; ++k)
        if (columns[k] >= 0 && columns[k] < width) s[k] = static_cast<float>(row[columns[k]]);
    return s;
}

template <class T>
float magnitude(const T* row, int width) {
    float sum = 0.0f;
    for (int c = 0; c < width; ++c) {
        const float v = static_cast<float>(row[c]);
        sum += v * v;
    }
    return std::sqrt(sum);
}

float determinant(const Tensor& d) {
    return d[S11] * (d[S22] * d[S33] - d[S23] * d[S23]) -
           d[S12] * (d[S12] * d[S33] - d[S23] * d[S13]) +
           d[S13] * (d[S12] * d[S23] - d[S22] * d[S13]);
}

float meanStress(const Tensor& s) { return (s[S11] + s[S22] + s[S33]) / 3.0f; }

Tensor deviatoric(const Tensor& s) {
    const float mean = meanStress(s);
    Tensor d = s;
    d[S11] -= mean;
    d[S22] -= mean;
    d[S33] -= mean;
    return d;
}

float inPlaneRadius(const Tensor& s) {
    const float half = (s[S11] - s[S22]) / 2.0f;
    return std::sqrt(half * half + s[S12] * s[S12]);
}

Principals sortedDiagonal(Principals p) {
    if (p[0] < p[1]) std::swap(p[0], p[1]);
    if (p[1] < p[2]) std::swap(p[1], p[2]);
    if (p[0] < p[1]) std::swap(p[0], p[1]);
    return p;
}

// sqrt(theta² + 1) in double, rounded once to float (the square of a float is
// exact in double): bit for bit what the C library's hypotf(theta, 1) gives,
// compared over all 2^32 floats, infinities and NaNs included, without the call.
float hypotOne(float theta) {
    const double t = theta;
    return static_cast<float>(std::sqrt(t * t + 1.0));
}

// One rotation in the plane (p, q) that zeroes a[p][q]; false when it is
// already negligible against both diagonal entries.
bool rotate(float (&a)[3][3], int p, int q) {
    const float apq = a[p][q];
    const float g = 100.0f * std::fabs(apq);
    if (apq == 0.0f || (std::fabs(a[p][p]) + g == std::fabs(a[p][p]) && std::fabs(a[q][q]) + g == std::fabs(a[q][q]))) {
        a[p][q] = a[q][p] = 0.0f;
        return false;
    }
    const float theta = (a[q][q] - a[p][p]) / (2.0f * apq);
    const float t = std::copysign(1.0f, theta) / (std::fabs(theta) + hypotOne(theta));
    const float c = 1.0f / std::sqrt(t * t + 1.0f);
    const float sn = t * c;
    a[p][p] -= t * apq;
    a[q][q] += t * apq;
    a[p][q] = a[q][p] = 0.0f;
    const int r = 3 - p - q;
    const float arp = a[r][p];
    const float arq = a[r][q];
    a[r][p] = a[p][r] = c * arp - sn * arq;
    a[r][q] = a[q][r] = sn * arp + c * arq;
    return true;
}

}  // namespace

TensorColumns tensorColumns(const std::vector<std::string>& componentLabels) {
    TensorColumns columns;
    columns.fill(-1);
    for (int c = 0; c < static_cast<int>(componentLabels.size()); ++c) {
        const std::string& label = componentLabels[c];
        if (label.size() < 2) continue;
        const std::string tail = label.substr(label.size() - 2);
        for (int k = 0; k < kTensorSlots; ++k)
            if (columns[k] < 0 && tail == kSlotDigits[k]) columns[k] = c;
    }
    return columns;
}

Tensor tensorOf(const float* row, int width, const TensorColumns& columns) {
    return gather(row, width, columns);
}

Tensor tensorOf(const double* row, int width, const TensorColumns& columns) {
    return gather(row, width, columns);
}

float magnitudeOf(const float* row, int width) { return magnitude(row, width); }
float magnitudeOf(const double* row, int width) { return magnitude(row, width); }

float misesOf(const Tensor& s) {
    const float a = s[S11] - s[S22];
    const float b = s[S22] - s[S33];
    const float c = s[S33] - s[S11];
    const float shear = s[S12] * s[S12] + s[S13] * s[S13] + s[S23] * s[S23];
    return std::sqrt(0.5f * (a * a + b * b + c * c) + 3.0f * shear);
}

namespace {

// A row of all six slots, each in its column: the common case, gathered
// without a test per slot.
template <class T>
Tensor gatherAll(const T* row, const TensorColumns& columns) {
    Tensor s;
    for (int k = 0; k < kTensorSlots; ++k) s[k] = static_cast<float>(row[columns[k]]);
    return s;
}

bool allSlotsWithin(const TensorColumns& columns, int width) {
    return std::all_of(columns.begin(), columns.end(), [width](int c) { return c >= 0 && c < width; });
}

template <class T>
void misesRows(const T* data, std::int64_t rows, int width, const TensorColumns& columns, float* out) {
    const bool all = allSlotsWithin(columns, width);
    forEachRowRange(rows, [=](std::int64_t first, std::int64_t end) {
        if (all)
            for (std::int64_t r = first; r < end; ++r) out[r] = misesOf(gatherAll(data + r * width, columns));
        else
            for (std::int64_t r = first; r < end; ++r) out[r] = misesOf(gather(data + r * width, width, columns));
    });
}

}  // namespace

void misesOfRows(const float* data, std::int64_t rows, int width, const TensorColumns& columns, float* out) {
    misesRows(data, rows, width, columns, out);
}

void misesOfRows(const double* data, std::int64_t rows, int width, const TensorColumns& columns, float* out) {
    misesRows(data, rows, width, columns, out);
}

// Cyclic Jacobi rotations: unlike the closed-form angle method it stays
// accurate to float rounding when two principal values (nearly) coincide,
// as in every uniaxial state.
Principals principalsOf(const Tensor& s) {
    float a[3][3] = {{s[S11], s[S12], s[S13]}, {s[S12], s[S22], s[S23]}, {s[S13], s[S23], s[S33]}};
    const int pairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        bool rotated = false;
        for (const auto& pair : pairs) rotated = rotate(a, pair[0], pair[1]) || rotated;
        if (!rotated) break;
    }
    return sortedDiagonal({a[0][0], a[1][1], a[2][2]});
}

float trescaOf(const Principals& principals) { return principals[0] - principals[2]; }

float pressOf(const Tensor& s) { return -meanStress(s); }

float inv3Of(const Tensor& s) { return std::cbrt(13.5f * determinant(deviatoric(s))); }

float maxInPlaneOf(const Tensor& s) { return (s[S11] + s[S22]) / 2.0f + inPlaneRadius(s); }

float minInPlaneOf(const Tensor& s) { return (s[S11] + s[S22]) / 2.0f - inPlaneRadius(s); }

float outOfPlaneOf(const Tensor& s) { return s[S33]; }

Invariants invariantsOf(const Tensor& s) {
    const Principals principals = principalsOf(s);
    Invariants values;
    values[kTresca] = trescaOf(principals);
    values[kPress] = pressOf(s);
    values[kInv3] = inv3Of(s);
    values[kMaxPrincipal] = principals[0];
    values[kMidPrincipal] = principals[1];
    values[kMinPrincipal] = principals[2];
    values[kMaxInPlane] = maxInPlaneOf(s);
    values[kMinInPlane] = minInPlaneOf(s);
    values[kOutOfPlane] = outOfPlaneOf(s);
    return values;
}

}  // namespace odb_detail
