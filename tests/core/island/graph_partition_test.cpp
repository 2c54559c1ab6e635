#include "core/island/graph_partition.hpp"

#include <gtest/gtest.h>

#include <map>

#include "core/error/internal_fault.hpp"

namespace vossic::island::graph_partition {
namespace {

using Tetrahedra = std::vector<std::array<std::uint32_t, 4>>;

// A connected strip of tetrahedra over the nodes first..first+count−1.
void add_strip(Tetrahedra& tetrahedra, std::uint32_t first, std::uint32_t count) {
  for (std::uint32_t i = first; i + 3 < first + count; ++i) tetrahedra.push_back({i, i + 1, i + 2, i + 3});
}

std::map<std::uint32_t, std::uint32_t> label_counts(const std::vector<std::uint32_t>& labels, std::uint32_t from,
                                                    std::uint32_t to) {
  std::map<std::uint32_t, std::uint32_t> counts;
  for (std::uint32_t i = from; i < to; ++i) counts[labels[i]] += 1;
  return counts;
}

TEST(PartitionNodes, PartSizesFollowTheNodeCount) {
  struct Case {
    std::uint32_t nodes;
    std::map<std::uint32_t, std::uint32_t> counts;
  };
  const Case cases[] = {
      {4, {{0, 4}}},
      {49, {{0, 49}}},
      {50, {{0, 25}, {1, 25}}},
      {100, {{0, 34}, {1, 34}, {2, 32}}},
      {101, {{0, 34}, {1, 34}, {2, 33}}},
  };
  for (const Case& c : cases) {
    Tetrahedra tetrahedra;
    add_strip(tetrahedra, 0, c.nodes);
    const auto labels = partition_nodes(c.nodes, tetrahedra);
    ASSERT_EQ(labels.size(), c.nodes);
    EXPECT_EQ(label_counts(labels, 0, c.nodes), c.counts) << c.nodes << " nodes";
  }
}

TEST(PartitionNodes, TheCounterRunsOnAcrossComponents) {
  Tetrahedra tetrahedra;
  add_strip(tetrahedra, 0, 60);
  add_strip(tetrahedra, 60, 60);
  const auto labels = partition_nodes(120, tetrahedra);
  EXPECT_EQ(label_counts(labels, 0, 60), (std::map<std::uint32_t, std::uint32_t>{{0, 40}, {1, 20}}));
  // Three parts of 40: label 1 finishes in the second half, label 2 takes its last 40 nodes.
  EXPECT_EQ(label_counts(labels, 60, 120), (std::map<std::uint32_t, std::uint32_t>{{1, 20}, {2, 40}}));
}

TEST(PartitionNodes, NodesWithoutTetrahedraAreFilledInIndexOrder) {
  const auto labels = partition_nodes(50, Tetrahedra{});
  for (std::uint32_t i = 0; i < 50; ++i) EXPECT_EQ(labels[i], i < 25 ? 0u : 1u);
}

TEST(PartitionNodes, TheFillIsBreadthFirst) {
  // A star around node 0 reaches its far ends only after all near nodes.
  Tetrahedra tetrahedra;
  for (std::uint32_t i = 1; i + 2 < 50; i += 3) tetrahedra.push_back({0, i, i + 1, i + 2});
  // Node 49 hangs off node 1 only.
  tetrahedra.push_back({1, 2, 3, 49});
  const auto labels = partition_nodes(50, tetrahedra);
  // 0 first, then 1..48 in adjacency order of 0, then 49: labels split at 25.
  for (std::uint32_t i = 0; i < 24; ++i) EXPECT_EQ(labels[i], 0u) << i;
  for (std::uint32_t i = 25; i < 50; ++i) EXPECT_EQ(labels[i], 1u) << i;
}

TEST(PartitionNodes, ANodeIndexOutOfRangeIsAFault) {
  Tetrahedra tetrahedra{{0, 1, 2, 50}};
  EXPECT_THROW(partition_nodes(50, tetrahedra), error::InternalFault);
}

}  // namespace
}  // namespace vossic::island::graph_partition
