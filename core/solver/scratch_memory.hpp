#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/solver/block_sparse_row_matrix.hpp"
#include "core/solver/coarse_level.hpp"

namespace vossic::solver::scratch_memory {

// For one tetrahedron of a system: entry [a][b] is the position in the
// matrix's blocks of the block coupling its nodes a and b, absent when either
// node has no row.
using ElementBlockPositions = std::array<std::array<std::optional<std::uint32_t>, 4>, 4>;

// The row of a node that has none in the system being solved (in
// ScratchMemory::element_corner_rows, for instance).
inline constexpr std::uint32_t kNoRow = 0xFFFFFFFFu;

// Sets the size of a buffer that serves systems of many sizes. A resize past
// the capacity allocates just the new size when the buffer holds little at
// that moment, and a worker's buffers hold a small system between two solves
// of a slowly growing large one: each growth would allocate, and fault in
// page by page, the whole buffer again. Past the capacity the capacity at
// least doubles.
template <class T>
void resize_reused(std::vector<T>& buffer, std::size_t size) {
  if (size > buffer.capacity()) buffer.reserve(std::max(size, 2 * buffer.capacity()));
  buffer.resize(size);
}

// Makes `buffer` a copy of `source`, its capacity growing as resize_reused's.
template <class T>
void copy_reused(std::vector<T>& buffer, const std::vector<T>& source) {
  resize_reused(buffer, source.size());
  std::copy(source.begin(), source.end(), buffer.begin());
}

// The buffers one worker solves its systems in. Every field keeps its capacity
// between solves and is cleared and refilled by each solve, so solving
// allocates only while a worker meets larger systems than before. Vectors have
// one entry per matrix row.
struct ScratchMemory {
  BlockSparseRowMatrix matrix;                        // the system matrix; new: offsets [0], no blocks
  // The row offsets and columns a solve lists for its matrix, compared with
  // the matrix's before they replace them.
  std::vector<std::uint32_t> listed_row_offsets;
  std::vector<std::uint32_t> listed_columns;
  std::vector<ElementBlockPositions> element_blocks;  // per system tetrahedron, its coupling blocks
  // What element_blocks was found from: the matrix's row offsets and columns
  // and, per system tetrahedron, the rows of its corners (kNoRow: none). A
  // system that keeps its nodes, elements and contact blocks from one substep
  // to the next reuses the positions instead of searching the rows again.
  std::vector<std::uint32_t> element_blocks_offsets;
  std::vector<std::uint32_t> element_blocks_columns;
  std::vector<std::array<std::uint32_t, 4>> element_corner_rows;
  // Per row range of a system assembled by several workers, the positions of
  // the tetrahedra with a corner in it, ascending, and the (row count, rows
  // per range) they were listed for.
  std::vector<std::vector<std::uint32_t>> range_tetrahedra;
  std::pair<std::size_t, std::size_t> range_tetrahedra_key{0, 0};
  std::vector<Vector3> right_hand_side;               // b
  std::vector<Vector3> solution;                      // start values on entry to the solve, the solution after
  std::vector<Vector3> inverse_diagonal;              // Jacobi preconditioner: 1 / diagonal entries
  std::vector<Vector3> residual;                      // r = b − A·x
  std::vector<Vector3> direction;                     // search direction p
  std::vector<Vector3> product;                       // A·p, and between products the preconditioned residual
  coarse_level::CoarseLevel coarse;                   // the coarse level of a solve that has one
};

}  // namespace vossic::solver::scratch_memory

namespace vossic::solver {
using scratch_memory::copy_reused;
using scratch_memory::ElementBlockPositions;
using scratch_memory::resize_reused;
using scratch_memory::ScratchMemory;
}
