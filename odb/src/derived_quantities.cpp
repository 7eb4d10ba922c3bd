#include "derived_quantities.h"

#include <algorithm>
#include <cmath>

#include "float_pack.h"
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

// The symmetric 3 × 3 matrices of kInvariantLanes rows, a pack of lanes at a
// time: the diagonal and the off-diagonal entries (12, 13, 23).
constexpr int kPacks = kInvariantLanes / kPackLanes;
static_assert(kPacks * kPackLanes == kInvariantLanes, "lanes fill whole packs");
struct Lanes {
    FloatPack diagonal[3][kPacks];
    FloatPack off[3][kPacks];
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
// not, so the lanes' divisions and square roots overlap. The rotation's
// tangent t = sign(theta) / (|theta| + sqrt(theta² + 1)) takes the root in
// double, rounded once to float (the square of a float is exact in double):
// bit for bit what the C library's hypotf(theta, 1) gives, compared over all
// 2^32 floats, infinities and NaNs included, without the call. Returns
// whether a lane rotated.
bool rotate(Lanes& m, const Pair& pair) {
    bool rotated = false;
    const FloatPack zero = splat(0.0f), one = splat(1.0f);
    for (int k = 0; k < kPacks; ++k) {
        FloatPack& app = m.diagonal[pair.p][k];
        FloatPack& aqq = m.diagonal[pair.q][k];
        FloatPack& apq = m.off[pair.pq][k];
        FloatPack& arp = m.off[pair.rp][k];
        FloatPack& arq = m.off[pair.rq][k];
        const FloatPack g = splat(100.0f) * absOf(apq);
        const FloatPack fp = absOf(app), fq = absOf(aqq);
        const PackMask negligible = (apq == zero) | ((fp + g == fp) & (fq + g == fq));
        const FloatPack theta = (aqq - app) / (splat(2.0f) * apq);
        const FloatPack t = unitWithSignOf(theta) / (absOf(theta) + hypotOneOf(theta));
        const FloatPack c = one / sqrtOf(t * t + one);
        const FloatPack sn = t * c;
        const FloatPack rp = c * arp - sn * arq;
        const FloatPack rq = sn * arp + c * arq;
        app = select(negligible, app, app - t * apq);
        aqq = select(negligible, aqq, aqq + t * apq);
        arp = select(negligible, arp, rp);
        arq = select(negligible, arq, rq);
        apq = zero;
        rotated = rotated || !allLanes(negligible);
    }
    return rotated;
}

// Cyclic Jacobi rotations: unlike the closed-form angle method they stay
// accurate to float rounding when two principal values (nearly) coincide, as
// in every uniaxial state. A lane whose sweep rotates nothing has all its
// off-diagonal entries at 0, so the sweeps its neighbours still need leave it
// as it is: each lane gets what it would alone.
void principalsOf(const Tensor* s, Principals* out) {
    float entries[kTensorSlots][kInvariantLanes];
    for (int l = 0; l < kInvariantLanes; ++l)
        for (int slot = 0; slot < kTensorSlots; ++slot) entries[slot][l] = s[l][slot];
    Lanes m;
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < kPacks; ++k) {
            m.diagonal[i][k] = loadPack(&entries[S11 + i][k * kPackLanes]);
            m.off[i][k] = loadPack(&entries[S12 + i][k * kPackLanes]);
        }
    for (int sweep = 0; sweep < 50; ++sweep) {
        bool rotated = false;
        for (const Pair& pair : kPairs) rotated = rotate(m, pair) || rotated;
        if (!rotated) break;
    }
    float diagonal[3][kInvariantLanes];
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < kPacks; ++k) storePack(m.diagonal[i][k], &diagonal[i][k * kPackLanes]);
    for (int l = 0; l < kInvariantLanes; ++l)
        out[l] = sortedDiagonal({diagonal[0][l], diagonal[1][l], diagonal[2][l]});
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
