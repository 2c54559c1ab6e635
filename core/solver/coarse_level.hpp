#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/solver/block_sparse_row_matrix.hpp"

namespace vossic::solver::coarse_level {

// A coarse level for the conjugate gradient of a large system: its rows are
// grouped into aggregates of neighbouring rows, each moving as one (a
// translation), and the system restricted to those motions is solved
// exactly. Added to the Jacobi preconditioner it resolves the smooth motions
// of the whole body, which the diagonal alone spreads only one neighbour per
// iteration: a resting body whose contact layer is damped stiffer than the
// rest, or a soft body pressed against others, converges in about half the
// iterations.
struct CoarseLevel {
  std::vector<std::uint32_t> aggregate_of;  // per row: its aggregate
  std::size_t count = 0;                    // aggregates; 0: no coarse level
  std::vector<double> factor;               // lower Cholesky factor of Pᵀ·A·P, (3·count)², row-major
  std::vector<double> work;                 // 3·count: the restricted residual, then its solution
  std::vector<std::uint32_t> queue;         // the rows an aggregate takes while it grows

  bool empty() const { return count == 0; }
};

// Systems of fewer rows get no coarse level: the diagonal alone solves them in
// a few dozen iterations, and the level's extra passes would cost more than
// the iterations it saves.
inline constexpr std::size_t kSmallestSystem = 1024;

// Builds the coarse level of `matrix` into `level`, reusing its storage. The
// lowest row not yet grouped starts an aggregate, which takes the rows its
// rows' blocks reach, breadth first in stored order, up to the aggregate size:
// at least 64 rows, and at most 64 aggregates in all, so that the dense
// coarse matrix stays small. Leaves the level empty for a system below
// kSmallestSystem rows or whose coarse matrix is not positive definite (a row
// without mass or stiffness, say); the solve then uses the diagonal alone.
void build(const BlockSparseRowMatrix& matrix, CoarseLevel& level);

// z += P·(Pᵀ·A·P)⁻¹·Pᵀ·r. Every sum runs over the rows in ascending order, so
// the bits depend on the inputs alone.
void correct(CoarseLevel& level, std::span<const Vector3> r, std::span<Vector3> z);

}  // namespace vossic::solver::coarse_level
