#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "core/element/element.hpp"
#include "core/index/index.hpp"
#include "core/material/material.hpp"
#include "core/math/vector3.hpp"
#include "core/node/nodes.hpp"
#include "core/parallel/worker_pool.hpp"
#include "core/solver/scratch_memory.hpp"

namespace vossic::solver::assembly {

// A (row, column) block that contacts add between nodes sharing no element.
using ExtraBlock = std::pair<std::uint32_t, std::uint32_t>;

// What the linear system of one system of touching islands is built from.
// The unknowns are the nodes' velocities at the end of the substep; system
// node k is row k, and the nodes' `system_rows` give exactly these nodes a row.
struct AssemblyInputs {
  std::span<const NodeIndex> system_nodes;              // row order
  std::span<const TetrahedronIndex> system_tetrahedra;  // assembly order
  const node::Nodes& nodes;
  std::span<const element::Element> elements;
  std::span<const Material> materials;
  std::span<const ExtraBlock> extra_blocks;  // sorted by row then column, no duplicates
  double dt = 0.0;                           // substep length as the solve uses it (s)
  Vector3 gravity{};                         // length units / s²
  double damping_floor = 0.0;                // least β (s) of the elements with a corner on a floored row
  std::span<const std::uint8_t> floored_rows{};  // per row: 1 where its elements take the floor; empty: none
};

// Clears and refills the scratch set's matrix, element blocks and right-hand
// side with the implicit corotated system
//   (M + Σ κ R K Rᵀ) v_new = M v + dt (f + M g) − Σ dt R K u + plastic terms
//                            − κ R K Rᵀ v_known,
// κ = β·dt + dt², β the material's damping factor or, for an element with a
// corner on a floored row, the larger of it and `damping_floor`; nodes
// without a row enter with their known velocity.
// pool: the threads a large system's element terms may be spread over; none
// for the calling thread alone. The result is the same for any thread count.
void assemble(const AssemblyInputs& inputs, scratch_memory::ScratchMemory& scratch,
              parallel::WorkerPool* pool = nullptr);

// Fills, per system tetrahedron, the 4×4 block positions of (row of node a,
// row of node b); absent when a node has no row or the row lacks the column.
// Keeps the positions of the scratch set's previous call when the matrix's
// rows and every tetrahedron's corner rows are the same as then. Returns
// whether the corner rows were. pool: threads the tetrahedra may be spread
// over (none: the calling thread); the result is the same.
bool build_element_blocks(const AssemblyInputs& inputs, scratch_memory::ScratchMemory& scratch,
                          parallel::WorkerPool* pool = nullptr);

// Matrix rows [begin, end).
struct RowRange {
  std::size_t begin = 0;  // first row
  std::size_t end = 0;    // one past the last row
};

// Adds the elastic, plastic and coupling terms of the system tetrahedron at
// position `position` (its element blocks are already built) that land in
// `rows`: the right-hand side entries and blocks of those rows, in the order
// the whole tetrahedron adds them. Ranges that do not overlap may be filled at
// the same time.
void add_element_rows(const AssemblyInputs& inputs, std::size_t position, RowRange rows,
                      scratch_memory::ScratchMemory& scratch);

}  // namespace vossic::solver::assembly
