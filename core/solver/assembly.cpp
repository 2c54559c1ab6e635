#include "core/solver/assembly.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>

#include "core/error/internal_fault.hpp"
#include "core/math/matrix3.hpp"
#include "core/math/symmetric_matrix3.hpp"
#include "core/parallel/for_each_chunk.hpp"

namespace vossic::solver::assembly {

namespace {

// Below this many tetrahedra the calling thread assembles alone: starting the
// workers would cost more than they save.
constexpr std::size_t kParallelTetrahedra = 4096;
// Row ranges per worker, so that the ranges' unequal numbers of tetrahedra
// even out and a worker slowed down by the machine's other load leaves its
// share to the others. A tetrahedron spanning several ranges repeats only its
// small setup in each.
constexpr std::size_t kRowChunksPerWorker = 8;
// Tetrahedra per job when a large system's corner rows and block positions
// are found on several workers.
constexpr std::size_t kTetrahedraPerChunk = 1024;
// Rows per job when a large system's matrix structure is listed on several
// workers.
constexpr std::size_t kRowsPerListing = 512;
// How many tetrahedra ahead assembly asks for the matrix blocks it will add to.
constexpr std::size_t kPrefetchAhead = 4;

std::optional<std::uint32_t> row_of(const node::Nodes& nodes, NodeIndex node) {
  return nodes.system_rows[node.as_size()];
}

// The position a contact projection asks for: the current position plus the
// volume-weighted mean correction while one is pending.
Vector3 effective_position(const node::Nodes& nodes, NodeIndex node) {
  const std::size_t i = node.as_size();
  if ((nodes.flags[i] & node::CORRECTION_PENDING) == 0) return nodes.positions[i];
  return nodes.positions[i] + nodes.corrections[i] / nodes.correction_weights[i];
}

// The matrix structure: one row per system node holding its diagonal, its
// neighbours' blocks, then the blocks that contacts add, so element terms land
// in a fixed place whatever contacts there are. The structure is listed first;
// when it equals the matrix's (the scratch set solved the same rows last
// time: same nodes, neighbours and contact blocks) the matrix keeps it. The
// blocks' values are left as they are: each row range sets its own rows
// (start_rows). Each row's length is counted and its columns written on their
// own, so a large system spreads both over the workers.
void set_rows(const AssemblyInputs& inputs, scratch_memory::ScratchMemory& scratch, parallel::WorkerPool* pool) {
  auto& offsets = scratch.listed_row_offsets;
  auto& columns = scratch.listed_columns;
  const std::size_t row_count = inputs.system_nodes.size();
  // The contact blocks of row k, in their (column) order.
  const auto extra_blocks_of = [&](std::size_t k) {
    return std::ranges::equal_range(inputs.extra_blocks, static_cast<std::uint32_t>(k), {}, &ExtraBlock::first);
  };
  const auto neighbours_of = [&](std::size_t k) -> const std::vector<NodeIndex>& {
    const auto& neighbours = inputs.nodes.neighbours[inputs.system_nodes[k].as_size()];
    error::ensure(!neighbours.empty(), "a system node lists itself among its neighbours");
    return neighbours;
  };
  scratch_memory::resize_reused(offsets, row_count + 1);
  parallel::for_each_chunk(pool, row_count, kRowsPerListing, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      const auto& neighbours = neighbours_of(k);
      std::size_t length = 1 + extra_blocks_of(k).size();
      for (std::size_t n = 1; n < neighbours.size(); ++n) length += row_of(inputs.nodes, neighbours[n]) ? 1 : 0;
      offsets[k + 1] = static_cast<std::uint32_t>(length);
    }
  });
  offsets[0] = 0;
  std::uint64_t total = 0;
  for (std::size_t k = 1; k <= row_count; ++k) {
    total += offsets[k];
    error::ensure(total <= std::numeric_limits<std::uint32_t>::max(), "the blocks of a matrix are counted in 32 bits");
    offsets[k] = static_cast<std::uint32_t>(total);
  }
  scratch_memory::resize_reused(columns, total);
  parallel::for_each_chunk(pool, row_count, kRowsPerListing, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      const auto& neighbours = neighbours_of(k);
      std::uint32_t* column = &columns[offsets[k]];
      *column++ = static_cast<std::uint32_t>(k);
      for (std::size_t n = 1; n < neighbours.size(); ++n) {
        if (const auto row = row_of(inputs.nodes, neighbours[n])) *column++ = *row;
      }
      for (const ExtraBlock& block : extra_blocks_of(k)) *column++ = block.second;
    }
  });
  auto& matrix = scratch.matrix;
  if (matrix.row_offsets == offsets && matrix.columns == columns) return;
  matrix.row_offsets.swap(offsets);
  matrix.columns.swap(columns);
  scratch_memory::resize_reused(matrix.blocks, matrix.columns.size());
}

// Starts rows [rows.begin, rows.end): their blocks back to zero, the lumped
// mass added on the diagonal; momentum, external force and gravity as the
// right-hand side. Every entry thus starts as on a matrix zeroed whole before
// the masses are added, whichever range sets it.
void start_rows(const AssemblyInputs& inputs, RowRange rows, scratch_memory::ScratchMemory& scratch) {
  auto& matrix = scratch.matrix;
  auto& rhs = scratch.right_hand_side;
  std::fill(matrix.blocks.begin() + matrix.row_offsets[rows.begin], matrix.blocks.begin() + matrix.row_offsets[rows.end],
            Matrix3::zero());
  for (std::size_t k = rows.begin; k < rows.end; ++k) {
    const std::size_t i = inputs.system_nodes[k].as_size();
    const double m = inputs.nodes.masses[i];
    const std::uint32_t diagonal = matrix.row_offsets[k];
    error::ensure(diagonal < matrix.row_offsets[k + 1] && matrix.columns[diagonal] == k, "every row stores its diagonal");
    matrix.blocks[diagonal] += Matrix3::diagonal(m, m, m);
    const double dt = inputs.dt;
    rhs[k] = inputs.nodes.velocities[i] * m + inputs.nodes.forces[i] * dt + inputs.gravity * (dt * m);
  }
}

// The stress that undoes a plastic strain e (engineering shear entries).
SymmetricMatrix3 plastic_stress(const SymmetricMatrix3& e, double mu, double lambda) {
  const double volumetric = lambda * -(e.xx + e.yy + e.zz);
  const double two_mu = 2.0 * mu;
  return {volumetric + two_mu * -e.xx, volumetric + two_mu * -e.yy, volumetric + two_mu * -e.zz,
          mu * -e.yz,                  mu * -e.xz,                  mu * -e.xy};
}

// Lists, per range of `rows_per_chunk` rows, the positions of the system
// tetrahedra with a corner in it, ascending, so that a range's worker visits
// only those instead of every tetrahedron. Leaves the lists empty when one
// range holds every row. The lists of the scratch set's previous call are kept
// when its corner rows (corner_rows_kept), row count and range size are the
// same: they depend on nothing else.
void list_range_tetrahedra(std::size_t row_count, std::size_t rows_per_chunk, bool corner_rows_kept,
                           scratch_memory::ScratchMemory& scratch) {
  auto& lists = scratch.range_tetrahedra;
  const std::pair<std::size_t, std::size_t> key{row_count, rows_per_chunk};
  if (corner_rows_kept && scratch.range_tetrahedra_key == key) return;
  scratch.range_tetrahedra_key = key;
  for (auto& list : lists) list.clear();
  if (rows_per_chunk == 0 || rows_per_chunk >= row_count) {
    lists.clear();
    return;
  }
  lists.resize((row_count + rows_per_chunk - 1) / rows_per_chunk);
  const auto& corner_rows = scratch.element_corner_rows;
  error::ensure(corner_rows.size() <= std::numeric_limits<std::uint32_t>::max(), "system tetrahedra are counted in 32 bits");
  for (std::size_t position = 0; position < corner_rows.size(); ++position) {
    std::array<std::size_t, 4> ranges{};
    std::size_t listed = 0;
    for (std::uint32_t row : corner_rows[position]) {
      // kNoRow, like any row past the matrix, lies in no range.
      if (row >= row_count) continue;
      const std::size_t range = row / rows_per_chunk;
      if (std::find(ranges.begin(), ranges.begin() + listed, range) != ranges.begin() + listed) continue;
      ranges[listed++] = range;
      lists[range].push_back(static_cast<std::uint32_t>(position));
    }
  }
}

// Asks for the matrix blocks the tetrahedron at `position` will add to in
// `rows`, so that they arrive from memory while earlier tetrahedra compute:
// the additions otherwise wait on them. Only the range's own rows: the
// others' blocks belong to the ranges other workers fill, and fetching them
// for writing would take their cache lines away from those workers.
void prefetch_element_rows(std::size_t position, RowRange rows, const scratch_memory::ScratchMemory& scratch) {
  const std::array<std::uint32_t, 4>& corner_rows = scratch.element_corner_rows[position];
  for (std::size_t a = 0; a < 4; ++a) {
    if (corner_rows[a] < rows.begin || corner_rows[a] >= rows.end) continue;
    for (const auto& block : scratch.element_blocks[position][a]) {
      if (!block) continue;
      const char* address = reinterpret_cast<const char*>(&scratch.matrix.blocks[*block]);
      __builtin_prefetch(address, 1);
      __builtin_prefetch(address + sizeof(Matrix3) - 1, 1);
    }
  }
}

// Whether an element has a corner on a floored row.
bool takes_floor(const AssemblyInputs& inputs, const element::Element& element) {
  if (inputs.floored_rows.empty()) return false;
  return std::ranges::any_of(element.nodes, [&](NodeIndex node) {
    const auto row = row_of(inputs.nodes, node);
    return row && inputs.floored_rows[*row] != 0;
  });
}

}  // namespace

bool build_element_blocks(const AssemblyInputs& inputs, scratch_memory::ScratchMemory& scratch,
                          parallel::WorkerPool* pool) {
  const auto& matrix = scratch.matrix;
  const std::size_t count = inputs.system_tetrahedra.size();
  const bool same_count = scratch.element_corner_rows.size() == count;
  scratch_memory::resize_reused(scratch.element_corner_rows, count);
  // Each tetrahedron's corner rows are compared and replaced on their own.
  std::atomic<bool> corner_rows_changed{!same_count};
  parallel::for_each_chunk(pool, count, kTetrahedraPerChunk, [&](std::size_t begin, std::size_t end) {
    bool changed = false;
    for (std::size_t position = begin; position < end; ++position) {
      const auto& corners = inputs.elements[inputs.system_tetrahedra[position].as_size()].nodes;
      std::array<std::uint32_t, 4> rows{};
      for (std::size_t a = 0; a < 4; ++a) rows[a] = row_of(inputs.nodes, corners[a]).value_or(scratch_memory::kNoRow);
      if (rows != scratch.element_corner_rows[position]) {
        changed = true;
        scratch.element_corner_rows[position] = rows;
      }
    }
    if (changed) corner_rows_changed.store(true, std::memory_order_relaxed);
  });
  const bool corner_rows_kept = !corner_rows_changed.load(std::memory_order_relaxed);
  if (corner_rows_kept && scratch.element_blocks.size() == count && scratch.element_blocks_offsets == matrix.row_offsets &&
      scratch.element_blocks_columns == matrix.columns) {
    return true;
  }

  scratch_memory::copy_reused(scratch.element_blocks_offsets, matrix.row_offsets);
  scratch_memory::copy_reused(scratch.element_blocks_columns, matrix.columns);
  scratch_memory::resize_reused(scratch.element_blocks, count);
  parallel::for_each_chunk(pool, count, kTetrahedraPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t position = begin; position < end; ++position) {
      const std::array<std::uint32_t, 4>& rows = scratch.element_corner_rows[position];
      scratch_memory::ElementBlockPositions blocks{};
      for (std::size_t a = 0; a < 4; ++a) {
        if (rows[a] == scratch_memory::kNoRow) continue;
        for (std::size_t b = 0; b < 4; ++b) {
          if (rows[b] != scratch_memory::kNoRow) blocks[a][b] = matrix.block_position(rows[a], rows[b]);
        }
      }
      scratch.element_blocks[position] = blocks;
    }
  });
  return corner_rows_kept;
}

void add_element_rows(const AssemblyInputs& inputs, std::size_t position, RowRange rows,
                      scratch_memory::ScratchMemory& scratch) {
  const element::Element& element = inputs.elements[inputs.system_tetrahedra[position].as_size()];
  const auto in_range = [&](std::optional<std::uint32_t> row) { return row && *row >= rows.begin && *row < rows.end; };
  if (!std::ranges::any_of(element.nodes, [&](NodeIndex node) { return in_range(row_of(inputs.nodes, node)); })) {
    return;
  }
  const Material& material = inputs.materials[element.material.as_size()];
  const double E = material.youngs_modulus;
  const double nu = material.poisson_ratio;
  const double mu = E / (2.0 * nu + 2.0);
  const double lambda = -nu * E / ((2.0 * nu + 1.0) * nu - 1.0);
  const double dt = inputs.dt;
  const double floor = takes_floor(inputs, element) ? inputs.damping_floor : 0.0;
  const double kappa = std::max(material.damping_factor, floor) * dt + dt * dt;

  const Matrix3& R = element.rotation;
  const Matrix3 Rt = R.transpose();
  std::array<Vector3, 4> x{};
  for (std::size_t c = 0; c < 4; ++c) x[c] = effective_position(inputs.nodes, element.nodes[c]);
  const element::Corners X = inputs.nodes.corner_rest_positions(element.nodes);

  // Rest-frame displacements of corners 1..3 relative to corner 0.
  const Vector3 origin = Rt * x[0] - X[0];
  std::array<Vector3, 4> u{};
  for (std::size_t b = 1; b < 4; ++b) u[b] = Rt * x[b] - X[b] - origin;

  // Σ_b K_ab·u_b over b = 1..3 is V·σ·g_a, σ the linear stress of the
  // symmetric part of the displacement gradient H = Σ_b u_b·g_bᵀ: the elastic
  // force of every corner is one stress's node force, like the plastic one.
  const auto& g = element.shape_gradients;
  double h[3][3];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) h[i][j] = u[1][i] * g[1][j] + u[2][i] * g[2][j] + u[3][i] * g[3][j];
  }
  const double volumetric = lambda * ((h[0][0] + h[1][1]) + h[2][2]);
  const double two_mu = 2.0 * mu;
  SymmetricMatrix3 stress{volumetric + two_mu * h[0][0], volumetric + two_mu * h[1][1], volumetric + two_mu * h[2][2],
                          mu * (h[1][2] + h[2][1]),      mu * (h[0][2] + h[2][0]),      mu * (h[0][1] + h[1][0])};
  // The elastic stress pulls towards the rest shape; the plastic one undoes
  // the plastic strain's share of it.
  if (element.has(element::PLASTIC)) stress = stress + plastic_stress(element.plastic_strain, mu, lambda);

  std::array<Vector3, 4> G{};
  for (std::size_t b = 0; b < 4; ++b) G[b] = R * g[b];
  const double lambda_kappa = lambda * element.rest_volume * kappa;
  const double mu_kappa = mu * element.rest_volume * kappa;
  // Block (a, b) of κ·R·K·Rᵀ: V·κ·(λ·G_a·G_bᵀ + μ·G_b·G_aᵀ + μ·(g_a·g_b)·I) with
  // G = R·g, R a rotation, a few products per entry instead of two matrix
  // products. Entry (i, j) of (a, b) is formed from the same two products as
  // entry (j, i) of (b, a), so block (b, a) is block (a, b) transposed, bit
  // for bit, and the matrix stays exactly symmetric.
  const auto coupling_block = [&](std::size_t a, std::size_t b) {
    double outer[3][3];
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) outer[i][j] = G[a][i] * G[b][j];
    }
    const double shear = mu_kappa * g[a].dot(g[b]);
    Matrix3 coupling;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const double diagonal = i == j ? shear : 0.0;
        coupling[i][j] = (lambda_kappa * outer[i][j] + mu_kappa * outer[j][i]) + diagonal;
      }
    }
    return coupling;
  };
  const auto& blocks = scratch.element_blocks[position];
  // With all four corners in the range every block is added: the ten blocks
  // with a ≤ b are formed once, the others added as their transposes.
  const std::array<std::uint32_t, 4>& corner_rows = scratch.element_corner_rows[position];
  if (std::ranges::all_of(corner_rows, [&](std::uint32_t row) { return row >= rows.begin && row < rows.end; })) {
    for (std::size_t a = 0; a < 4; ++a) scratch.right_hand_side[corner_rows[a]] += element.node_force(a, stress) * dt;
    for (std::size_t a = 0; a < 4; ++a) {
      for (std::size_t b = a; b < 4; ++b) {
        const Matrix3 coupling = coupling_block(a, b);
        scratch.matrix.blocks[*blocks[a][b]] += coupling;
        if (b == a) continue;
        Matrix3& mirror = scratch.matrix.blocks[*blocks[b][a]];
        for (int i = 0; i < 3; ++i) {
          for (int j = 0; j < 3; ++j) mirror[i][j] += coupling[j][i];
        }
      }
    }
    return;
  }

  for (std::size_t a = 0; a < 4; ++a) {
    const auto row = row_of(inputs.nodes, element.nodes[a]);
    if (!in_range(row)) continue;
    Vector3& rhs = scratch.right_hand_side[*row];
    rhs += element.node_force(a, stress) * dt;

    for (std::size_t b = 0; b < 4; ++b) {
      // A corner outside the system adds only its motion to the right-hand
      // side, so a resting one adds nothing.
      const Vector3* outside = blocks[a][b] ? nullptr : &inputs.nodes.velocities[element.nodes[b].as_size()];
      if (outside != nullptr && *outside == Vector3{}) continue;
      const Matrix3 coupling = a <= b ? coupling_block(a, b) : coupling_block(b, a).transpose();
      if (outside == nullptr) {
        scratch.matrix.blocks[*blocks[a][b]] += coupling;
      } else {
        rhs -= coupling * *outside;
      }
    }
  }
}

void assemble(const AssemblyInputs& inputs, scratch_memory::ScratchMemory& scratch, parallel::WorkerPool* pool) {
  if (inputs.system_tetrahedra.size() < kParallelTetrahedra) pool = nullptr;
  set_rows(inputs, scratch, pool);
  const bool corner_rows_kept = build_element_blocks(inputs, scratch, pool);
  // A tetrahedron adds only to the rows of its corners. Each worker takes a
  // range of rows, starts them and adds to them every tetrahedron's terms in
  // ascending order, so every entry receives the same additions in the same
  // order as on one thread.
  const std::size_t row_count = inputs.system_nodes.size();
  scratch_memory::resize_reused(scratch.right_hand_side, row_count);
  const std::size_t workers = pool == nullptr ? 1 : pool->threads_for(row_count);
  const std::size_t rows_per_chunk = (row_count + kRowChunksPerWorker * workers - 1) / (kRowChunksPerWorker * workers);
  list_range_tetrahedra(row_count, rows_per_chunk, corner_rows_kept, scratch);
  parallel::for_each_chunk(pool, row_count, rows_per_chunk, [&](std::size_t begin, std::size_t end) {
    start_rows(inputs, {begin, end}, scratch);
    const RowRange rows{begin, end};
    if (scratch.range_tetrahedra.empty() || end - begin > rows_per_chunk) {
      const std::size_t count = inputs.system_tetrahedra.size();
      for (std::size_t position = 0; position < count; ++position) {
        if (position + kPrefetchAhead < count) prefetch_element_rows(position + kPrefetchAhead, rows, scratch);
        add_element_rows(inputs, position, rows, scratch);
      }
      return;
    }
    const std::vector<std::uint32_t>& listed = scratch.range_tetrahedra[begin / rows_per_chunk];
    for (std::size_t k = 0; k < listed.size(); ++k) {
      if (k + kPrefetchAhead < listed.size()) prefetch_element_rows(listed[k + kPrefetchAhead], rows, scratch);
      add_element_rows(inputs, listed[k], rows, scratch);
    }
  });
}

}  // namespace vossic::solver::assembly
