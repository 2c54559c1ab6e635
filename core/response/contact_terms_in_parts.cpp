#include "core/response/contact_terms_in_parts.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/parallel/worker_queue.hpp"
#include "core/response/scatter_contact_blocks.hpp"
#include "core/response/weighted_nodes.hpp"

namespace vossic::response::contact_terms_in_parts {

namespace {

// Row parts per thread, so that a thread slowed down by other load leaves
// its share to the others.
constexpr std::size_t kPartsPerThread = 4;

// One weighted node of one contact that falls on a row: its block terms, or
// its stick impulse.
struct Entry {
  std::uint32_t term = 0;
  std::uint32_t row = 0;
  std::uint8_t node = 0;  // 0..7, weighted node order
  bool stick = false;
};

struct NoState {};
struct Done {};

}  // namespace

void scatter_in_row_parts(std::span<const ContactTerms> terms, const node::Nodes& nodes,
                          std::span<const element::Element> elements, solver::BlockSparseRowMatrix& matrix,
                          std::span<Vector3> right_hand_side, parallel::WorkerPool& pool) {
  // The entries in the order one contact after the other writes them.
  std::vector<std::array<WeightedNode, 8>> weighted;
  weighted.reserve(terms.size());
  std::vector<Entry> entries;
  std::vector<std::uint32_t> row_entries(right_hand_side.size(), 0);
  for (std::size_t k = 0; k < terms.size(); ++k) {
    weighted.push_back(weighted_nodes(*terms[k].contact, elements));
    for (const bool stick : {false, true}) {
      if (stick && !terms[k].stick) continue;
      for (std::uint8_t i = 0; i < 8; ++i) {
        const auto& row = nodes.system_rows[weighted.back()[i].node.as_size()];
        if (!row) continue;
        error::ensure(*row < right_hand_side.size(), "a system row has its right-hand side");
        entries.push_back({static_cast<std::uint32_t>(k), *row, i, stick});
        row_entries[*row] += 1;
      }
    }
  }
  if (entries.empty()) return;

  // Consecutive rows with about the same number of entries per part.
  const std::size_t threads = pool.threads_for(SIZE_MAX);
  const std::size_t part_count = std::max<std::size_t>(1, std::min(entries.size(), kPartsPerThread * threads));
  std::vector<std::uint32_t> part_of_row(right_hand_side.size());
  std::size_t before = 0;
  for (std::size_t row = 0; row < row_entries.size(); ++row) {
    part_of_row[row] = static_cast<std::uint32_t>(before * part_count / entries.size());
    before += row_entries[row];
  }
  std::vector<std::vector<std::uint32_t>> parts(part_count);
  for (std::uint32_t e = 0; e < entries.size(); ++e) parts[part_of_row[entries[e].row]].push_back(e);

  std::vector<NoState> states(pool.threads_for(part_count));
  parallel::run_queue(pool, states, part_count, [&](NoState&, std::size_t p) {
    for (std::uint32_t e : parts[p]) {
      const Entry& entry = entries[e];
      const ContactTerms& term = terms[entry.term];
      const WeightedNode& a = weighted[entry.term][entry.node];
      if (entry.stick) {
        // −w·F on the first tetrahedron, +w·F on the second: against the sliding.
        right_hand_side[entry.row] -= *term.stick * a.coefficient;
      } else {
        scatter_weighted_node(weighted[entry.term], a, entry.row, nodes, term.block, term.vector, matrix,
                              right_hand_side);
      }
    }
    return Done{};
  });
}

}  // namespace vossic::response::contact_terms_in_parts
