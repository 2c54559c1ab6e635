/*
 * Closes gaps beside a front edge a–b with faces built on vertices the front already has. One
 * search picks the open edges of the current generation around a and b; the closing step then
 * either fills a three-sided hole or adds one new edge to complete a triangle. Both work on the
 * shared front, which gains an edge or face only after the geometric checks have passed. A
 * separate test rejects points lying much farther out than the edge they would join.
 */
#include <algorithm>
#include <array>

#include "core/tools/autocage/cage_growth.hpp"

namespace vossic::tools::autocage {
namespace {

bool has_end(const FrontEdge& edge, std::size_t v) { return edge.start == v || edge.end == v; }

// The end of a neighbour edge that is neither a nor b.
std::size_t far_end(const FrontEdge& edge, std::size_t a, std::size_t b) {
  return edge.start == a || edge.start == b ? edge.end : edge.start;
}

}  // namespace

bool CageGrowth::is_too_far(std::size_t a, std::size_t b, const Vector3& x) const {
  return too_far(distance(x), distance(position(a)), distance(position(b)));
}

// The limit is the mean distance of the two edge ends plus a tenth of the edge length: with
// edge_length 1, da 0.2 and db 0.4, a dx above 0.4 is too far.
bool CageGrowth::too_far(double dx, double da, double db) const { return dx - (da + db) / 2.0 > edge_length / 10.0; }

std::optional<NearbyEdges> CageGrowth::nearby_front_edges(std::size_t a, std::size_t b) const {
  std::vector<std::size_t> examined;
  for (std::size_t e : front.vertices[a].edges) {
    if (front.edges[e].generation == generation) examined.push_back(e);
  }
  for (std::size_t e : front.vertices[b].edges) {
    // Edges that also touch a were collected by the first loop; taking them again would count them
    // twice as neighbours.
    if (!has_end(front.edges[e], a) && front.edges[e].generation == generation) examined.push_back(e);
  }
  NearbyEdges result;
  std::size_t found = 0;
  const auto neighbour = [&](std::size_t e) {
    if (found < 2) result.neighbours[found] = e;
    ++found;
  };
  for (std::size_t e : examined) {
    const FrontEdge& edge = front.edges[e];
    // Only an edge with exactly one face is open; one with two has no free side left.
    if (edge.faces.size() != 1) continue;
    // Every rule that applies takes effect: an open edge from b to a is both
    // the edge under growth and a neighbour.
    const auto growing_or_neighbour = [&](bool growing) {
      if (growing) {
        result.growing = e;
      } else {
        neighbour(e);
      }
    };
    // An edge a → b meets the first and last rules, so it sets growing twice and counts as no
    // neighbour; an edge a → c meets only the first and counts as one.
    if (edge.start == a) growing_or_neighbour(edge.end == b);
    if (edge.end == a) neighbour(e);
    if (edge.start == b) growing_or_neighbour(edge.end == a);
    if (edge.end == b) growing_or_neighbour(edge.start == a);
  }
  if (found < 2) return std::nullopt;
  // The lower stamp goes first, an order the stable sort in neighbour_close keeps when radii are
  // equal.
  if (front.edges[result.neighbours[1]].stamp < front.edges[result.neighbours[0]].stamp)
    std::swap(result.neighbours[0], result.neighbours[1]);
  return result;
}

bool CageGrowth::neighbour_close(std::size_t a, std::size_t b, const Vector3& n) {
  const std::optional<NearbyEdges> nearby = nearby_front_edges(a, b);
  // Without an open edge joining a and b there is nothing to build the face on.
  if (!nearby || !nearby->growing) return false;
  const std::size_t e = *nearby->growing;
  const std::array<std::size_t, 2> ends{far_end(front.edges[nearby->neighbours[0]], a, b),
                                        far_end(front.edges[nearby->neighbours[1]], a, b)};
  const Vector3 pa = position(a), pb = position(b);

  if (ends[0] == ends[1]) {
    // A triangular hole a → b → x → a: one face closes it.
    const std::size_t x = ends[0];
    // The neighbours come in stamp order, not by end, so find which one touches b before listing
    // the face's edges.
    const bool first_at_b = has_end(front.edges[nearby->neighbours[0]], b);
    const std::size_t eb = first_at_b ? nearby->neighbours[0] : nearby->neighbours[1];
    const std::size_t ea = first_at_b ? nearby->neighbours[1] : nearby->neighbours[0];
    const std::array<Vector3, 3> corners{pb, pa, position(x)};
    gather_gap_candidates(box_of(corners));
    if (!apex_check(b, a, x, 2)) return false;
    front.add_face({e, ea, eb});
    return true;
  }

  struct Option {
    std::size_t x;
    std::size_t edge;
    Circumcircle circle;
  };
  std::vector<Option> options;
  for (int i = 0; i < 2; ++i) {
    const Circumcircle circle = circumcircle(pa, pb, position(ends[i]));
    if (circle.exists) options.push_back({ends[i], nearby->neighbours[i], circle});
  }
  // The smaller circle first; stable, so the first wins a tie.
  std::stable_sort(options.begin(), options.end(), [](const Option& l, const Option& r) {
    return l.circle.radius_squared < r.circle.radius_squared;
  });

  for (const Option& option : options) {
    const Vector3 px = position(option.x);
    // Skips a triangle b, a, x whose normal points more than 90 degrees away from n, which would
    // fold the surface back.
    if (unit((pa - pb).cross(px - pb)).dot(n) < 0.0) continue;
    const FrontEdge& neighbour = front.edges[option.edge];
    if (neighbour.faces.empty()) continue;
    const std::size_t neighbour_face = neighbour.faces[0];
    // Another vertex in this sphere rules out this option only, and the larger circle is still
    // tried. The two checks further down end the whole attempt instead.
    if (sphere_holds_facing_vertex(option.circle.centre, front.faces[neighbour_face].normal, {a, b, option.x}, {},
                                   option.circle.radius_squared))
      continue;
    // The new edge closes the corner on the neighbour's side; when e and the
    // neighbour already share their first face the triangle exists.
    const bool apart = front.edges[e].faces.empty() || front.edges[e].faces[0] != neighbour_face;
    std::array<std::size_t, 2> new_edge;
    bool neighbour_first;
    // The neighbour supplies one side from x, so the missing side runs to the opposite end: x–b
    // when it touches a, a–x when it touches b.
    if (has_end(neighbour, a) && apart) {
      new_edge = {option.x, b};
      neighbour_first = false;
    } else if (has_end(neighbour, b) && apart) {
      new_edge = {a, option.x};
      neighbour_first = true;
    } else {
      continue;
    }
    if (front.edge_between(new_edge[0], new_edge[1])) return false;
    const std::array<Vector3, 3> corners{pb, pa, px};
    gather_gap_candidates(box_of(corners));
    if (!apex_check(b, a, option.x, 2)) return false;
    // Tagged with the current generation, since nearby_front_edges ignores edges of any other.
    const std::size_t added = front.add_edge(new_edge[0], new_edge[1], generation);
    if (neighbour_first) {
      front.add_face({option.edge, e, added});
    } else {
      front.add_face({e, option.edge, added});
    }
    return true;
  }
  return false;
}

}  // namespace vossic::tools::autocage
