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

// The symmetric 3 × 3 matrices of up to kInvariantLanes rows, lane by lane:
// the diagonal and the off-diagonal entries (12, 13, 23).
struct Lanes {
    float diagonal[3][kInvariantLanes];
    float off[3][kInvariantLanes];
};

// The rotation of the pair (P, Q) with R the third index, and where the
// off-diagonal entries (P, Q), (R, P) and (R, Q) lie in Lanes::off.
struct Pair {
    int p, q, pq, rp, rq;
};
constexpr Pair kPairs[3] = {{0, 1, 0, 1, 2}, {0, 2, 1, 0, 2}, {1, 2, 2, 0, 1}};

// One rotation in the plane (p, q) of every lane that zeroes its (p, q)
// entry; a lane whose entry is already negligible against both diagonal
// entries only clears it. Every lane computes the rotation and keeps it or
// not, so the lanes' divisions and square roots overlap. Returns whether a
// lane rotated.
bool rotate(Lanes& m, const Pair& pair) {
    bool rotated = false;
    float* app = m.diagonal[pair.p];
    float* aqq = m.diagonal[pair.q];
    float* apq = m.off[pair.pq];
    float* arp = m.off[pair.rp];
    float* arq = m.off[pair.rq];
    for (int l = 0; l < kInvariantLanes; ++l) {
        const float g = 100.0f * std::fabs(apq[l]);
        const bool negligible = apq[l] == 0.0f || (std::fabs(app[l]) + g == std::fabs(app[l]) &&
                                                   std::fabs(aqq[l]) + g == std::fabs(aqq[l]));
        const float theta = (aqq[l] - app[l]) / (2.0f * apq[l]);
        const float t = std::copysign(1.0f, theta) / (std::fabs(theta) + hypotOne(theta));
        const float c = 1.0f / std::sqrt(t * t + 1.0f);
        const float sn = t * c;
        const float rp = c * arp[l] - sn * arq[l];
        const float rq = sn * arp[l] + c * arq[l];
        app[l] = negligible ? app[l] : app[l] - t * apq[l];
        aqq[l] = negligible ? aqq[l] : aqq[l] + t * apq[l];
        arp[l] = negligible ? arp[l] : rp;
        arq[l] = negligible ? arq[l] : rq;
        apq[l] = 0.0f;
        rotated = rotated || !negligible;
    }
    return rotated;
}

// Cyclic Jacobi rotations: unlike the closed-form angle method they stay
// accurate to float rounding when two principal values (nearly) coincide, as
// in every uniaxial state. A lane whose sweep rotates nothing has all its
// off-diagonal entries at 0, so the sweeps its neighbours still need leave it
// as it is: each lane gets what it would alone.
void principalsOf(const Tensor* s, Principals* out) {
    Lanes m;
    for (int l = 0; l < kInvariantLanes; ++l) {
        const Tensor& t = s[l];
        const float row[2][3] = {{t[S11], t[S22], t[S33]}, {t[S12], t[S13], t[S23]}};
        for (int i = 0; i < 3; ++i) {
            m.diagonal[i][l] = row[0][i];
            m.off[i][l] = row[1][i];
        }
    }
    for (int sweep = 0; sweep < 50; ++sweep) {
        bool rotated = false;
        for (const Pair& pair : kPairs) rotated = rotate(m, pair) || rotated;
        if (!rotated) break;
    }
    for (int l = 0; l < kInvariantLanes; ++l)
        out[l] = sortedDiagonal({m.diagonal[0][l], m.diagonal[1][l], m.diagonal[2][l]});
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
    return std::all_of(columns.begin(), columns.end(),
                       [width](int c) { return c >= 0 && c < width; });
}

template <class T>
void misesRows(const T* data, std::int64_t rows, int width, const TensorColumns& columns,
               float* out) {
    const bool all = allSlotsWithin(columns, width);
    forEachRowRange(rows, [=](std::int64_t first, std::int64_t end) {
        if (all)
            for (std::int64_t r = first; r < end; ++r)
                out[r] = misesOf(gatherAll(data + r * width, columns));
        else
            for (std::int64_t r = first; r < end; ++r)
                out[r] = misesOf(gather(data + r * width, width, columns));
    });
}

}  // namespace

void misesOfRows(const float* data, std::int64_t rows, int width, const TensorColumns& columns,
                 float* out) {
    misesRows(data, rows, width, columns, out);
}

void misesOfRows(const double* data, std::int64_t rows, int width, const TensorColumns& columns,
                 float* out) {
    misesRows(data, rows, width, columns, out);
}

float trescaOf(const Principals& principals) { return principals[0] - principals[2]; }

float pressOf(const Tensor& s) { return -meanStress(s); }

float inv3Of(const Tensor& s) { return std::cbrt(13.5f * determinant(deviatoric(s))); }

float maxInPlaneOf(const Tensor& s) { return (s[S11] + s[S22]) / 2.0f + inPlaneRadius(s); }

float minInPlaneOf(const Tensor& s) { return (s[S11] + s[S22]) / 2.0f - inPlaneRadius(s); }

float outOfPlaneOf(const Tensor& s) { return s[S33]; }

void solvedInvariantsOf(const Tensor* s, int count, SolvedInvariants* out) {
    Tensor lanes[kInvariantLanes] = {};  // lanes beyond `count` solve the zero tensor
    std::copy(s, s + count, lanes);
    Principals principals[kInvariantLanes];
    principalsOf(lanes, principals);
    for (int l = 0; l < count; ++l)
        out[l] = {principals[l][0], principals[l][1], principals[l][2], inv3Of(s[l])};
}

}  // namespace odb_detail
