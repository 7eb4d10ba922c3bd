#ifndef ODB_DERIVED_QUANTITIES_H
#define ODB_DERIVED_QUANTITIES_H

// The quantities the layer derives from a row of field data. Every one is
// computed in single precision, whatever the precision of the data, so a
// value and its block always agree to the last bit.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace odb_detail {

/// The tensor components in their fixed order 11, 22, 33, 12, 13, 23.
constexpr int kTensorSlots = 6;

/// For each tensor slot the column that carries it, -1 where none does.
using TensorColumns = std::array<int, kTensorSlots>;

/// Slot k is carried by the first column whose label ends in its two digits.
TensorColumns tensorColumns(const std::vector<std::string>& componentLabels);

/// A symmetric tensor: s11, s22, s33, s12, s13, s23; absent components are 0.
using Tensor = std::array<float, kTensorSlots>;

/// The tensor a row carries; columns beyond `width` count as absent.
Tensor tensorOf(const float* row, int width, const TensorColumns& columns);
Tensor tensorOf(const double* row, int width, const TensorColumns& columns);

/// Square root of the sum of the squares of all values of the row.
float magnitudeOf(const float* row, int width);
float magnitudeOf(const double* row, int width);

/// Principal values, largest first.
using Principals = std::array<float, 3>;

float misesOf(const Tensor& s);
/// The Mises value of each of `rows` rows of `width` values into `out`,
/// equal to misesOf(tensorOf(row)) row by row.
void misesOfRows(const float* data, std::int64_t rows, int width, const TensorColumns& columns,
                 float* out);
void misesOfRows(const double* data, std::int64_t rows, int width, const TensorColumns& columns,
                 float* out);
/// Largest minus smallest principal value.
float trescaOf(const Principals& principals);
/// Minus a third of the trace.
float pressOf(const Tensor& s);
/// cbrt(27/2 * det(D)), D the deviatoric part; the sign is kept.
float inv3Of(const Tensor& s);
/// (s11+s22)/2 + sqrt(((s11-s22)/2)^2 + s12^2), and the same with minus.
float maxInPlaneOf(const Tensor& s);
float minInPlaneOf(const Tensor& s);
/// s33.
float outOfPlaneOf(const Tensor& s);

/// The invariants that cost more than a few operations on a row's
/// components: the principal values and the third invariant.
enum SolvedKind { kMaxPrincipal, kMidPrincipal, kMinPrincipal, kInv3, kSolvedKinds };
using SolvedInvariants = std::array<float, kSolvedKinds>;
/// How many tensors solvedInvariantsOf solves at once.
constexpr int kInvariantLanes = 16;
/// The solved invariants of each of the `count` tensors s[0..count), count
/// from 1 to kInvariantLanes: the principal values (eigenvalues, by Jacobi
/// rotations in float, largest first) and inv3Of. Each tensor gets to the bit
/// what it would get alone.
void solvedInvariantsOf(const Tensor* s, int count, SolvedInvariants* out);

}  // namespace odb_detail

#endif
