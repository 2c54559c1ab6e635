#include <unordered_map>

#include "core/tools/kernels/splinters/cap.hpp"

namespace vossic::tools::splinters::cap {
namespace {

// Twice a triangle's area below which its middle corner is on a straight line.
constexpr double kStraight = 1e-6;

struct LoopCorner {
  std::uint32_t vertex = 0;
  bool cap = false;  // the edge leaving this corner came from a cap face
};

// Drops corners between two cap-flagged edges on a straight line, pass after
// pass, while at least four corners remain.
void drop_straight_cap_corners(std::vector<LoopCorner>& loop, std::span<const Vector3> vertices) {
  bool removed = true;
  while (removed && loop.size() >= 4) {
    removed = false;
    std::size_t i = 0;
    while (i < loop.size() && loop.size() >= 4) {
      const LoopCorner& a = loop[(i + loop.size() - 1) % loop.size()];
      const LoopCorner& b = loop[i];
      const LoopCorner& c = loop[(i + 1) % loop.size()];
      const Vector3& pa = vertices[a.vertex];
      const Vector3& pb = vertices[b.vertex];
      const Vector3& pc = vertices[c.vertex];
      const Vector3 twice_area = pa.cross(pb) + pb.cross(pc) + pc.cross(pa);
      if (a.cap && b.cap && twice_area.length() < kStraight) {
        loop.erase(loop.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;  // test the same place again with its new neighbours
      } else {
        ++i;
      }
    }
  }
}

}  // namespace

std::vector<Segment> cap_segments(std::span<const ClosingEdge> edges, std::span<const Vector3> vertices) {
  std::unordered_map<std::uint32_t, std::vector<std::size_t>> leaving;  // lookups only
  for (std::size_t e = 0; e < edges.size(); ++e) leaving[edges[e].first].push_back(e);
  std::vector<bool> visited(edges.size(), false);
  std::vector<Segment> segments;
  for (std::size_t s = 0; s < edges.size(); ++s) {
    if (visited[s]) continue;
    visited[s] = true;
    std::vector<std::size_t> chain{s};
    const std::uint32_t start = edges[s].first;
    while (edges[chain.back()].second != start) {
      const auto found = leaving.find(edges[chain.back()].second);
      if (found == leaving.end()) break;
      std::optional<std::size_t> next;
      for (std::size_t e : found->second) {
        if (!visited[e]) {
          next = e;
          break;
        }
      }
      if (!next) break;
      visited[*next] = true;
      chain.push_back(*next);
    }
    if (edges[chain.back()].second != start) {
      for (std::size_t e : chain) segments.emplace_back(edges[e].first, edges[e].second);
      continue;
    }
    std::vector<LoopCorner> loop;
    for (std::size_t e : chain) loop.push_back({edges[e].first, edges[e].cap});
    drop_straight_cap_corners(loop, vertices);
    for (std::size_t i = 0; i < loop.size(); ++i) {
      segments.emplace_back(loop[i].vertex, loop[(i + 1) % loop.size()].vertex);
    }
  }
  return segments;
}

}  // namespace vossic::tools::splinters::cap
