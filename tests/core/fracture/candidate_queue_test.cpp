#include "core/fracture/candidate_queue.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace vossic::fracture::candidate_queue {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The order in which nodes leave a queue filled with (node, separation) pairs.
std::vector<std::uint32_t> pop_order(const std::vector<std::pair<std::uint32_t, double>>& entries) {
  CandidateQueue queue;
  for (const auto& [node, separation] : entries) queue.insert(NodeIndex{node}, separation);
  std::vector<std::uint32_t> order;
  while (const std::optional<Candidate> c = queue.take_greatest()) order.push_back(c->node.value);
  EXPECT_TRUE(queue.empty());
  return order;
}

struct OrderCase {
  const char* name;
  std::vector<std::pair<std::uint32_t, double>> entries;  // (node, separation) in insertion order
  std::vector<std::uint32_t> expected;                    // nodes in the order they are taken
};

TEST(CandidateQueue, TakesGreatestSeparationUnderTheTotalOrder) {
  const OrderCase cases[] = {
      {"largest separation first", {{1, 2.0}, {2, 5.0}, {3, 3.0}}, {2, 3, 1}},
      {"equal separations: larger node first", {{4, 7.0}, {9, 7.0}, {6, 7.0}}, {9, 6, 4}},
      // Under == the zeros are equal and node 1 would win; the total order puts +0.0 above −0.0.
      {"+0.0 above -0.0 whatever the node", {{5, -0.0}, {1, 0.0}}, {1, 5}},
      {"infinities at the ends of the numbers", {{1, -kInf}, {2, 1e308}, {3, kInf}, {4, -1e308}}, {3, 2, 4, 1}},
      {"positive NaN above +inf, negative NaN below -inf",
       {{1, kInf}, {2, kNaN}, {3, -kInf}, {4, -kNaN}}, {2, 1, 3, 4}},
  };
  for (const OrderCase& c : cases) EXPECT_EQ(pop_order(c.entries), c.expected) << c.name;
}

TEST(CandidateQueue, ANodeWaitsOnceUnderItsLatestSeparation) {
  CandidateQueue queue;
  queue.insert(NodeIndex{3}, 5.0);
  queue.insert(NodeIndex{8}, 4.0);
  queue.insert(NodeIndex{3}, 1.0);  // re-queued lower: now below node 8
  EXPECT_EQ(queue.size(), 2u);
  EXPECT_EQ(queue.queued_separation(NodeIndex{3}), 1.0);
  EXPECT_EQ(queue.take_greatest()->node, NodeIndex{8});
  EXPECT_EQ(queue.queued_separation(NodeIndex{8}), std::nullopt);
  const std::optional<Candidate> last = queue.take_greatest();
  EXPECT_EQ(last->node, NodeIndex{3});
  EXPECT_EQ(last->separation, 1.0);
  EXPECT_EQ(queue.take_greatest(), std::nullopt);
}

TEST(CandidateQueue, RemoveFindsTheCandidateByItsQueuedSeparation) {
  CandidateQueue queue;
  queue.insert(NodeIndex{2}, -0.0);
  queue.insert(NodeIndex{7}, kNaN);
  queue.remove(NodeIndex{4});  // not queued: nothing happens
  queue.remove(NodeIndex{7});  // a NaN candidate is found by its bits
  queue.remove(NodeIndex{2});
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(queue.candidates().empty());
}

}  // namespace
}  // namespace vossic::fracture::candidate_queue
