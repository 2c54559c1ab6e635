#include "core/tools/splinter_image/cleanup.hpp"

#include <cstdint>
#include <vector>

namespace vossic::tools::splinter_image::cleanup {

namespace {

// Degrees a dangling end's neighbour is compared against.
constexpr std::size_t kPlainLineDegree = 2;
constexpr std::size_t kThreeWayDegree = 3;

// The end moves into its neighbour, which takes the end's position: a short
// stub between a drawn mark and a junction is an artefact of thinning, and
// the mark is where the host put the vertex.
void merge_end(RegionGraph& graph, std::uint32_t end) {
  const std::uint32_t neighbour = graph.only_neighbour(end);
  graph.vertices[neighbour].position = graph.vertices[end].position;
  graph.remove(end);
}

// One pass of the ends: true when it removed a vertex.
bool ends_pass(RegionGraph& graph) {
  bool removed = false;
  for (std::uint32_t v = 0; v < graph.vertices.size(); ++v) {
    if (graph.vertices[v].removed) continue;
    if (graph.degree(v) == 0) {
      graph.remove(v);
      removed = true;
    } else if (graph.degree(v) == 1 && graph.degree(graph.only_neighbour(v)) <= kPlainLineDegree) {
      merge_end(graph, v);
      removed = true;
    }
  }
  return removed;
}

void heavy_junction_pass(RegionGraph& graph) {
  std::vector<std::uint32_t> ends;
  for (std::uint32_t v = 0; v < graph.vertices.size(); ++v) {
    if (graph.vertices[v].removed || graph.degree(v) != 1) continue;
    if (graph.degree(graph.only_neighbour(v)) > kThreeWayDegree) ends.push_back(v);
  }
  for (std::uint32_t v : ends) graph.remove(v);
}

void three_way_pass(RegionGraph& graph) {
  for (std::uint32_t v = 0; v < graph.vertices.size(); ++v) {
    if (graph.vertices[v].removed || graph.degree(v) != 1) continue;
    if (graph.degree(graph.only_neighbour(v)) == kThreeWayDegree) merge_end(graph, v);
  }
}

}  // namespace

void clean_up(RegionGraph& graph) {
  do {
    while (ends_pass(graph)) {
    }
    heavy_junction_pass(graph);
  } while (ends_pass(graph));
  three_way_pass(graph);
}

}  // namespace vossic::tools::splinter_image::cleanup
