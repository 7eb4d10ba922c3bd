#ifndef ODB_FLOAT_PACK_H
#define ODB_FLOAT_PACK_H

// Four floats side by side, and the few operations the layer's lane loops
// need on them. Each operation is the IEEE operation of every lane on its
// own, in the order written (no fused multiply-add, no reciprocal estimate),
// so a lane gets to the bit what the same expression gives on one float.
// With SSE2 (every x86-64 processor) a pack is one register; elsewhere it is
// four floats worked one after another.

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace odb_detail {

constexpr int kPackLanes = 4;

#if defined(__SSE2__)

struct FloatPack {
    __m128 v;
};
/// Per lane: all bits set where a comparison holds, none where not.
struct PackMask {
    __m128 v;
};

inline FloatPack loadPack(const float* from) { return {_mm_loadu_ps(from)}; }
inline void storePack(FloatPack a, float* to) { _mm_storeu_ps(to, a.v); }
inline FloatPack splat(float x) { return {_mm_set1_ps(x)}; }
inline FloatPack operator+(FloatPack a, FloatPack b) { return {_mm_add_ps(a.v, b.v)}; }
inline FloatPack operator-(FloatPack a, FloatPack b) { return {_mm_sub_ps(a.v, b.v)}; }
inline FloatPack operator*(FloatPack a, FloatPack b) { return {_mm_mul_ps(a.v, b.v)}; }
inline FloatPack operator/(FloatPack a, FloatPack b) { return {_mm_div_ps(a.v, b.v)}; }
inline FloatPack sqrtOf(FloatPack a) { return {_mm_sqrt_ps(a.v)}; }
/// std::fabs and std::copysign(1, a) of every lane: the sign bit cleared or kept.
inline FloatPack absOf(FloatPack a) { return {_mm_andnot_ps(_mm_set1_ps(-0.0f), a.v)}; }
inline FloatPack unitWithSignOf(FloatPack a) {
    return {_mm_or_ps(_mm_and_ps(_mm_set1_ps(-0.0f), a.v), _mm_set1_ps(1.0f))};
}
/// sqrt(a² + 1) in double, rounded once to float, lane by lane.
inline FloatPack hypotOneOf(FloatPack a) {
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d low = _mm_cvtps_pd(a.v);
    const __m128d high = _mm_cvtps_pd(_mm_movehl_ps(a.v, a.v));
    const __m128 lowRoot = _mm_cvtpd_ps(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(low, low), one)));
    const __m128 highRoot = _mm_cvtpd_ps(_mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(high, high), one)));
    return {_mm_movelh_ps(lowRoot, highRoot)};
}
inline PackMask operator==(FloatPack a, FloatPack b) { return {_mm_cmpeq_ps(a.v, b.v)}; }
inline PackMask operator|(PackMask a, PackMask b) { return {_mm_or_ps(a.v, b.v)}; }
inline PackMask operator&(PackMask a, PackMask b) { return {_mm_and_ps(a.v, b.v)}; }
/// `yes` in the lanes where `m` holds, `no` in the others.
inline FloatPack select(PackMask m, FloatPack yes, FloatPack no) {
    return {_mm_or_ps(_mm_and_ps(m.v, yes.v), _mm_andnot_ps(m.v, no.v))};
}
inline bool allLanes(PackMask m) { return _mm_movemask_ps(m.v) == 0xF; }

#else

struct FloatPack {
    float v[kPackLanes];
};
struct PackMask {
    bool v[kPackLanes];
};

template <class Op>
FloatPack eachLane(Op op) {
    FloatPack r;
    for (int l = 0; l < kPackLanes; ++l) r.v[l] = op(l);
    return r;
}
template <class Op>
PackMask eachMaskLane(Op op) {
    PackMask r;
    for (int l = 0; l < kPackLanes; ++l) r.v[l] = op(l);
    return r;
}

inline FloatPack loadPack(const float* from) {
    return eachLane([&](int l) { return from[l]; });
}
inline void storePack(FloatPack a, float* to) {
    for (int l = 0; l < kPackLanes; ++l) to[l] = a.v[l];
}
inline FloatPack splat(float x) {
    return eachLane([&](int) { return x; });
}
inline FloatPack operator+(FloatPack a, FloatPack b) {
    return eachLane([&](int l) { return a.v[l] + b.v[l]; });
}
inline FloatPack operator-(FloatPack a, FloatPack b) {
    return eachLane([&](int l) { return a.v[l] - b.v[l]; });
}
inline FloatPack operator*(FloatPack a, FloatPack b) {
    return eachLane([&](int l) { return a.v[l] * b.v[l]; });
}
inline FloatPack operator/(FloatPack a, FloatPack b) {
    return eachLane([&](int l) { return a.v[l] / b.v[l]; });
}
inline FloatPack sqrtOf(FloatPack a) {
    return eachLane([&](int l) { return std::sqrt(a.v[l]); });
}
inline FloatPack absOf(FloatPack a) {
    return eachLane([&](int l) { return std::fabs(a.v[l]); });
}
inline FloatPack unitWithSignOf(FloatPack a) {
    return eachLane([&](int l) { return std::copysign(1.0f, a.v[l]); });
}
inline FloatPack hypotOneOf(FloatPack a) {
    return eachLane([&](int l) {
        const double t = a.v[l];
        return static_cast<float>(std::sqrt(t * t + 1.0));
    });
}
inline PackMask operator==(FloatPack a, FloatPack b) {
    return eachMaskLane([&](int l) { return a.v[l] == b.v[l]; });
}
inline PackMask operator|(PackMask a, PackMask b) {
    return eachMaskLane([&](int l) { return a.v[l] || b.v[l]; });
}
inline PackMask operator&(PackMask a, PackMask b) {
    return eachMaskLane([&](int l) { return a.v[l] && b.v[l]; });
}
inline FloatPack select(PackMask m, FloatPack yes, FloatPack no) {
    return eachLane([&](int l) { return m.v[l] ? yes.v[l] : no.v[l]; });
}
inline bool allLanes(PackMask m) {
    for (int l = 0; l < kPackLanes; ++l)
        if (!m.v[l]) return false;
    return true;
}

#endif

}  // namespace odb_detail

#endif
