/*
 * Keeps the lists of the triangle store in step and finds where a point lies in the mesh. kill
 * puts a slot on free_ and add_triangle takes it back under a new serial, so slot order says
 * nothing about age. locate walks from triangle to triangle over the neighbour links, and seeds
 * turns its answer into the triangles from which a cavity grows. vertices, kinds and
 * vertex_triangles share one index, as do triangles and stamps_, so each group must grow together.
 */
#include "core/tools/kernels/planar_triangulation/constrained_triangulation.hpp"

#include <algorithm>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/geometry/predicates.hpp"
#include "core/tools/kernels/planar_triangulation/sliced_room.hpp"
#include "core/tools/common/shuffled_generator.hpp"

namespace vossic::tools::planar_triangulation::constrained_triangulation {

using geometry::predicates::orientation_value;

std::uint32_t ConstrainedTriangulation::add_vertex(Vector2 position, VertexKind kind) {
  const std::uint32_t index = next_index(vertices);
  vertices.push_back(position);
  kinds.push_back(kind);
  vertex_triangles.push_back(kAbsent);
  return index;
}

std::uint32_t ConstrainedTriangulation::add_triangle(const TriangleCorners& corners) {
  Triangle fresh;
  fresh.vertices = corners;
  fresh.serial = made_count_++;
  ++live_count_;
  if (!free_.empty()) {
    const std::uint32_t index = free_.back();
    free_.pop_back();
    // Overwriting the whole record also clears the links, marks and dead flag of the slot's former
    // triangle.
    triangles[index] = fresh;
    // Without this the new triangle would inherit the old one's stamp and could count as a member
    // of the current set.
    stamps_[index] = 0;
    return index;
  }
  const std::uint32_t index = next_index(triangles);
  triangles.push_back(fresh);
  stamps_.push_back(0);
  return index;
}

bool ConstrainedTriangulation::make_vertex_room(const CancelFlag& cancel) {
  const std::size_t count = vertices.size() + 1;
  // A cancel after the first list may leave it with extra capacity, but no entry is added.
  return make_room_sliced(vertices, count, cancel) && make_room_sliced(kinds, count, cancel) &&
         make_room_sliced(vertex_triangles, count, cancel);
}

std::uint32_t ConstrainedTriangulation::add_subsegment(const Subsegment& subsegment) {
  const std::uint32_t index = next_index(subsegments);
  subsegments.push_back(subsegment);
  return index;
}

void ConstrainedTriangulation::reserve_triangles(std::size_t count) {
  triangles.reserve(count);
  stamps_.reserve(count);
}

void ConstrainedTriangulation::kill(std::uint32_t t) {
  Triangle& dying = triangle(t);
  // A second kill must do nothing: a slot listed twice in free_ would be handed to two new
  // triangles.
  if (!dying.alive) return;
  dying.alive = false;
  --live_count_;
  free_.push_back(t);
}

std::vector<std::uint32_t> ConstrainedTriangulation::live_in_creation_order() const {
  std::vector<std::pair<std::uint64_t, std::uint32_t>> keyed;
  keyed.reserve(live_count_);
  for (std::uint32_t t = 0; t < triangles.size(); ++t) {
    if (triangles[t].alive) keyed.emplace_back(triangles[t].serial, t);
  }
  // Pairs sort by serial first: slots 0, 1, 2 with serials 9, 4, 7 come out as 1, 2, 0. Serials
  // are unique, so the slot number never decides.
  std::ranges::sort(keyed);
  std::vector<std::uint32_t> order(keyed.size());
  std::ranges::transform(keyed, order.begin(), [](const auto& entry) { return entry.second; });
  return order;
}

// The reference holds only until triangles reallocates, which add_triangle can cause.
const Triangle& ConstrainedTriangulation::triangle(std::uint32_t t) const {
  error::ensure(t < triangles.size(), "triangle index outside the store");
  return triangles[t];
}

Triangle& ConstrainedTriangulation::triangle(std::uint32_t t) {
  error::ensure(t < triangles.size(), "triangle index outside the store");
  return triangles[t];
}

Vector2 ConstrainedTriangulation::position(std::uint32_t v) const {
  error::ensure(v < vertices.size(), "vertex index outside the store");
  return vertices[v];
}

Location ConstrainedTriangulation::locate(std::uint32_t start, bool stop_at_subsegments, Vector2 p) {
  // A walk over valid links ends long before this; more steps mean a cycle.
  const std::uint64_t step_bound = 4 * std::uint64_t{live_count_} + 16;
  std::uint32_t t = start;
  for (std::uint64_t steps = 0;; ++steps) {
    error::ensure(steps <= step_bound, "the location walk did not end");
    const Triangle& current = triangle(t);
    random_state = ShuffledGenerator::step(random_state);
    // A random first edge keeps the walk from circling through the same triangles, as a fixed
    // order could. The state carries over between calls, so earlier walks affect the path of later
    // ones.
    const std::uint32_t first = (random_state >> 16) % 3;
    std::array<bool, 3> on_edge{};
    std::uint32_t leave = kAbsent;
    for (std::uint32_t i = 0; i < 3; ++i) {
      const std::uint32_t e = (first + i) % 3;
      const double o = orientation_value(position(current.start(e)), position(current.end(e)), p);
      // The interior is on the left of each edge, so a negative value puts p beyond this one and
      // the walk leaves through it.
      if (o < 0.0) {
        leave = e;
        break;
      }
      // Zero only means p is on the line through the edge, perhaps past its ends. The marks are
      // used only if no edge gave a negative value, which rules that out for a triangle with area.
      if (o == 0.0) on_edge[e] = true;
    }
    if (leave != kAbsent) {
      const std::uint32_t across = current.neighbours[leave];
      if (across == kAbsent || (stop_at_subsegments && current.subsegments[leave] != kAbsent)) {
        return {Location::Kind::Blocked, t, leave, kAbsent};
      }
      t = across;
      continue;
    }
    const int marks = int{on_edge[0]} + int{on_edge[1]} + int{on_edge[2]};
    if (marks == 0) return {Location::Kind::InTriangle, t, 0, kAbsent};
    if (marks == 1) {
      const std::uint32_t e = on_edge[0] ? 0 : on_edge[1] ? 1 : 2;
      return {Location::Kind::OnEdge, t, e, kAbsent};
    }
    // Two marked edges meet at the corner opposite the unmarked one; three
    // (a flat triangle) name corner 0.
    std::uint32_t corner = 0;
    // If edges 0 and 2 are marked, edge 1 is not, and corner 1 is where they meet.
    if (marks == 2) corner = !on_edge[0] ? 0 : !on_edge[1] ? 1 : 2;
    return {Location::Kind::OnVertex, kAbsent, 0, current.vertices[corner]};
  }
}

Seeds ConstrainedTriangulation::seeds(const Location& location) const {
  Seeds seeds;
  switch (location.kind) {
    case Location::Kind::InTriangle:
      seeds.triangles[seeds.count++] = location.triangle;
      break;
    case Location::Kind::OnEdge:
    // Both triangles beside the edge become seeds; at the border there is only one.
    case Location::Kind::Blocked: {
      seeds.triangles[seeds.count++] = location.triangle;
      const std::uint32_t across = triangle(location.triangle).neighbours[location.edge];
      if (across != kAbsent) seeds.triangles[seeds.count++] = across;
      break;
    }
    case Location::Kind::OnVertex: {
      error::ensure(location.vertex < vertex_triangles.size(), "vertex index outside the store");
      const std::uint32_t held = vertex_triangles[location.vertex];
      // A vertex without a triangle gives no seeds, and a cavity grown from none is empty.
      if (held != kAbsent) seeds.triangles[seeds.count++] = held;
      break;
    }
  }
  return seeds;
}

}  // namespace vossic::tools::planar_triangulation::constrained_triangulation
