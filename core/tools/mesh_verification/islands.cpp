/*
 * Groups faces that are linked through shared edges by flooding from one face to the next. A table
 * from face to edges, built first, is combined with each edge's list of uses to find neighbours.
 * Once every face has its island number, the faces, edges and vertices are handed out to the
 * islands and each one's bounding radius is measured. Faces that meet at just a vertex stay in
 * separate islands, so a vertex may be listed in more than one.
 */
#include "core/tools/mesh_verification/islands.hpp"

#include <algorithm>
#include <limits>

namespace vossic::tools::mesh_verification::islands {

namespace {

// Doubles as the "not visited" mark of the flood; island numbers count up from 0 and must stay
// below it.
constexpr std::uint32_t unassigned = std::numeric_limits<std::uint32_t>::max();

// Per face, the unique edges it traverses (twice when it traverses one twice).
std::vector<std::vector<std::uint32_t>> edges_of_faces(const Surface& surface) {
  std::vector<std::vector<std::uint32_t>> edges(surface.faces.size());
  for (std::size_t e = 0; e < surface.unique_edges.size(); ++e) {
    for (const surface::EdgeUse& use : surface.unique_edges[e].uses) {
      edges[surface.loops[use.loop].face].push_back(static_cast<std::uint32_t>(e));
    }
  }
  return edges;
}

}  // namespace

Islands Islands::of(const Surface& surface) {
  const auto face_edges = edges_of_faces(surface);
  Islands result;
  result.island_of_face.assign(surface.faces.size(), unassigned);
  std::vector<std::uint32_t> stack;
  std::uint32_t count = 0;
  // Seeds are tried in ascending order, so each new island starts at its lowest face, which fixes
  // the numbering.
  for (std::size_t seed = 0; seed < surface.faces.size(); ++seed) {
    if (result.island_of_face[seed] != unassigned) continue;
    const std::uint32_t island = count++;
    result.island_of_face[seed] = island;
    stack.push_back(static_cast<std::uint32_t>(seed));
    while (!stack.empty()) {
      const std::uint32_t face = stack.back();
      stack.pop_back();
      for (std::uint32_t edge : face_edges[face]) {
        // Follows every use of the edge, so an edge shared by three faces joins all three. The
        // current face turns up here too and is skipped as already assigned.
        for (const surface::EdgeUse& use : surface.unique_edges[edge].uses) {
          const std::uint32_t neighbour = surface.loops[use.loop].face;
          if (result.island_of_face[neighbour] != unassigned) continue;
          // Marked when pushed, not when popped, so no face enters the stack twice.
          result.island_of_face[neighbour] = island;
          stack.push_back(neighbour);
        }
      }
    }
  }

  result.islands.resize(count);
  // Walking faces, and below edges, by index leaves the lists ascending without a sort.
  for (std::size_t f = 0; f < surface.faces.size(); ++f) {
    result.islands[result.island_of_face[f]].faces.push_back(static_cast<std::uint32_t>(f));
  }
  result.island_of_edge.reserve(surface.unique_edges.size());
  for (std::size_t e = 0; e < surface.unique_edges.size(); ++e) {
    const surface::UniqueEdge& edge = surface.unique_edges[e];
    // All uses of an edge belong to one island after the flood, so the first speaks for the rest.
    // The edge must have at least one use.
    const std::uint32_t island = result.island_of_face[surface.loops[edge.uses.front().loop].face];
    result.island_of_edge.push_back(island);
    Island& target = result.islands[island];
    target.edges.push_back(static_cast<std::uint32_t>(e));
    target.vertices.push_back(edge.vertices[0]);
    target.vertices.push_back(edge.vertices[1]);
  }
  for (Island& island : result.islands) {
    // Needed by unique, which drops just adjacent repeats, and by the binary search in
    // point_inside_island.
    std::sort(island.vertices.begin(), island.vertices.end());
    island.vertices.erase(std::unique(island.vertices.begin(), island.vertices.end()), island.vertices.end());
    for (std::uint32_t v : island.vertices) {
      island.largest_squared_norm = std::max(island.largest_squared_norm, surface.unique_position(v).length_squared());
    }
  }
  return result;
}

}  // namespace vossic::tools::mesh_verification::islands
