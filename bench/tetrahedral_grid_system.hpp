#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/solver/block_sparse_row_matrix.hpp"

namespace vossic::bench {

// The implicit velocity system of a block of soft material meshed as a
// regular grid of cubes, each split into six tetrahedra around its main
// diagonal: (M + κK)·v = M·v0 + dt·M·g with lumped masses M, the linear
// elastic stiffness K of every tetrahedron and κ = damping·dt + dt². One block
// row per grid node (n³ rows for n nodes per side); an interior node couples
// to 14 neighbours, as in a simulated body.
struct TetrahedralGridSystem {
  std::uint32_t nodes_per_side = 0;
  std::size_t tetrahedra = 0;
  solver::BlockSparseRowMatrix matrix;
  std::vector<Vector3> right_hand_side;
  std::vector<Vector3> start;  // the nodes' current velocities
};

// Nodes per side for a system of about `rows` block rows.
std::uint32_t nodes_per_side_for(std::size_t rows);

TetrahedralGridSystem tetrahedral_grid_system(std::uint32_t nodes_per_side);

// Bytes one conjugate-gradient iteration reads and writes at least: the
// matrix product (blocks, columns, offsets, the direction once, the product)
// and the vector sweeps of the iteration.
double bytes_per_iteration(const solver::BlockSparseRowMatrix& matrix);

}  // namespace vossic::bench
