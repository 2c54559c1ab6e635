#include "core/response/contact_terms_in_parts.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/parallel/for_each_chunk.hpp"
#include "core/parallel/worker_queue.hpp"
#include "core/response/scatter_contact_blocks.hpp"
#include "core/response/weighted_nodes.hpp"
#include "core/solver/scratch_memory.hpp"

namespace vossic::response::contact_terms_in_parts {

namespace {

using solver::scratch_memory::kNoRow;

// Row parts per thread, so that a thread slowed down by other load leaves
// its share to the others.
constexpr std::size_t kPartsPerThread = 4;
// Parts are marked per contact in one 64-bit word.
constexpr std::size_t kMaxParts = 64;
// Contacts per job when the part marks are worked out.
constexpr std::size_t kContactsPerChunk = 64;

struct NoState {};
struct Done {};

}  // namespace

Spread spread_of(const collision::Contact& contact, const SystemRows& rows,
                 std::span<const element::Element> elements, std::size_t row_count) {
  Spread s;
  s.nodes = weighted_nodes(contact, elements);
  for (std::size_t i = 0; i < 8; ++i) {
    const auto row = rows.row(s.nodes[i].node);
    s.rows[i] = row ? *row : kNoRow;
    if (row) error::ensure(*row < row_count, "a system row has its right-hand side");
  }
  return s;
}

void scatter_in_row_parts(Buffers& buffers, const SystemRows& rows, solver::BlockSparseRowMatrix& matrix,
                          std::span<Vector3> right_hand_side, parallel::WorkerPool& pool) {
  const std::span<const ContactTerms> terms = buffers.terms;
  const std::span<const Spread> spread = buffers.spread;
  error::ensure(spread.size() == terms.size(), "every contact's terms have their spread");

  // Every row counts the additions it will receive (a block term per
  // weighted node on it, and a stick impulse when the contact sticks), so
  // that the parts can be cut with about equal work.
  std::vector<std::uint32_t>& row_additions = buffers.row_additions;
  row_additions.assign(right_hand_side.size(), 0);
  std::size_t total = 0;
  for (std::size_t k = 0; k < spread.size(); ++k) {
    const std::uint32_t additions = terms[k].stick ? 2 : 1;
    for (std::uint32_t row : spread[k].rows) {
      if (row == kNoRow) continue;
      row_additions[row] += additions;
      total += additions;
    }
  }
  if (total == 0) return;

  // Consecutive rows with about the same number of additions per part.
  const std::size_t threads = pool.threads_for(SIZE_MAX);
  const std::size_t part_count = std::clamp<std::size_t>(std::min(total, kPartsPerThread * threads), 1, kMaxParts);
  std::vector<std::uint32_t>& part_of_row = buffers.part_of_row;
  part_of_row.resize(right_hand_side.size());
  std::size_t before = 0;
  for (std::size_t row = 0; row < right_hand_side.size(); ++row) {
    part_of_row[row] = static_cast<std::uint32_t>(before * part_count / total);
    before += row_additions[row];
  }

  // Which parts each contact reaches (bit p for part p), kept apart from the
  // rest so that a part skips the others reading a few bytes per contact.
  std::vector<std::uint64_t>& reached = buffers.reached;
  reached.assign(terms.size(), 0);
  parallel::for_each_chunk(&pool, terms.size(), kContactsPerChunk, [&](std::size_t begin, std::size_t end) {
    for (std::size_t k = begin; k < end; ++k) {
      for (std::uint32_t row : spread[k].rows) {
        if (row != kNoRow) reached[k] |= std::uint64_t{1} << part_of_row[row];
      }
    }
  });

  // A part takes every weighted node with a row in it, contact after contact
  // and, within a contact, the block terms of its eight nodes before their
  // stick impulses: the order one contact after the other writes them.
  std::vector<NoState> states(pool.threads_for(part_count));
  parallel::run_queue(pool, states, part_count, [&](NoState&, std::size_t p) {
    const std::uint64_t bit = std::uint64_t{1} << p;
    for (std::size_t k = 0; k < spread.size(); ++k) {
      if ((reached[k] & bit) == 0) continue;
      const Spread& s = spread[k];
      const ContactTerms& term = terms[k];
      for (const bool stick : {false, true}) {
        if (stick && !term.stick) continue;
        for (std::size_t i = 0; i < 8; ++i) {
          const std::uint32_t row = s.rows[i];
          if (row == kNoRow || part_of_row[row] != p) continue;
          const WeightedNode& a = s.nodes[i];
          if (stick) {
            // −w·F on the first tetrahedron, +w·F on the second: against the sliding.
            right_hand_side[row] -= *term.stick * a.coefficient;
          } else {
            scatter_weighted_node(s.nodes, a, row, rows, term.block, term.vector, matrix, right_hand_side);
          }
        }
      }
    }
    return Done{};
  });
}

}  // namespace vossic::response::contact_terms_in_parts
