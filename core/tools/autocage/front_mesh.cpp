/*
 * Keeps a growing triangle surface in append-only record vectors, with neighbour lists, live lists
 * and spatial grids updated in the same call as the records. A face is built bottom up, vertices,
 * then edges, then add_face; delete_face runs the other way, dropping edges left without faces and
 * then vertices left without edges. Grid entries are found again by recomputing their box, so an
 * entry has to be removed before the position or radius behind that box changes. Changes to the
 * live vertex and face lists are also logged, which lets live_lists_at_mark unwind them.
 */
#include "core/tools/autocage/front_mesh.hpp"

#include <algorithm>
#include <cmath>

#include "core/error/internal_fault.hpp"

namespace vossic::tools::autocage {
namespace {

// Removes the first occurrence; the last entry fills the gap.
void remove_first(std::vector<std::size_t>& list, std::size_t value) {
  const auto it = std::find(list.begin(), list.end(), value);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

// Removes the last occurrence; the last entry fills the gap. Returns where
// the value stood.
std::optional<std::size_t> remove_last(std::vector<std::size_t>& list, std::size_t value) {
  // Counts down without an unsigned wrap: an empty list fails the test at once. Removing 7 from
  // [4, 7, 9] leaves [4, 9] and returns 1, the place live_lists_at_mark needs to undo the swap.
  for (std::size_t i = list.size(); i-- > 0;) {
    if (list[i] != value) continue;
    list[i] = list.back();
    list.pop_back();
    return i;
  }
  return std::nullopt;
}

template <typename Record>
const Record& checked(const std::vector<Record>& records, std::size_t index) {
  error::ensure(index < records.size(), "front mesh index out of range");
  return records[index];
}

// A NaN centre or radius never passes the containment test: such a face is
// not filed in the circumsphere index at all.
bool sphere_can_hold(const FrontFace& face) {
  return !std::isnan(face.circumradius_squared) && !std::isnan(face.circumcentre.x) &&
         !std::isnan(face.circumcentre.y) && !std::isnan(face.circumcentre.z);
}

}  // namespace

FrontMesh::FrontMesh(const AxisAlignedBoundingBox& box, std::size_t cells_per_axis, double sphere_tolerance)
    : vertex_grid(box, cells_per_axis),
      face_grid(box, cells_per_axis),
      sphere_tolerance_(sphere_tolerance),
      sphere_grid_(box, cells_per_axis) {}

std::size_t FrontMesh::add_vertex(const Vector3& position) {
  const std::size_t v = vertices.size();
  FrontVertex vertex;
  vertex.position = position;
  // Read before the push below, so it is the place the vertex is about to take in live_vertices.
  vertex.live_index = live_vertices.size();
  vertices.push_back(std::move(vertex));
  vertex_grid.insert(v, AxisAlignedBoundingBox::point(position));
  live_vertices.push_back(v);
  record(ListChange::Kind::Appended, false, 0, v);
  return v;
}

// The new edge has no faces yet; it becomes open when add_face files the first one. Until then the
// mesh does not pass check_invariants.
std::size_t FrontMesh::add_edge(std::size_t start, std::size_t end, std::uint32_t generation) {
  checked(vertices, start);
  checked(vertices, end);
  const std::size_t e = edges.size();
  FrontEdge edge;
  edge.start = start;
  edge.end = end;
  edge.stamp = live_edges.size();
  edge.generation = generation;
  edges.push_back(std::move(edge));
  vertices[start].edges.push_back(e);
  vertices[end].edges.push_back(e);
  live_edges.push_back(e);
  return e;
}

std::size_t FrontMesh::add_face(const std::array<std::size_t, 3>& face_edges) {
  const FrontEdge& e0 = checked(edges, face_edges[0]);
  const FrontEdge& e1 = checked(edges, face_edges[1]);
  checked(edges, face_edges[2]);
  std::size_t shared;
  // Finds the corner common to the first two edges. With e0 = 5→8 and e1 = 8→2, vertex 5 is not on
  // e1, so shared is 8, c0 is 5, c2 is 2 and the corners are (5, 8, 2).
  if (e0.start == e1.start || e0.start == e1.end) {
    shared = e0.start;
  } else {
    shared = e0.end;
    error::ensure(shared == e1.start || shared == e1.end, "the edges of a face must form a triangle");
  }
  const std::size_t c0 = e0.start == shared ? e0.end : e0.start;
  const std::size_t c2 = e1.start == shared ? e1.end : e1.start;

  const std::size_t f = faces.size();
  FrontFace face;
  face.edges = face_edges;
  face.corners = {c0, shared, c2};
  faces.push_back(face);
  // Works from the stored corners, so the record must already be in faces; the pseudo-normals
  // refreshed further down need this normal.
  refresh_normal(f);
  const Triangle p = face_corners(f);
  const Circumcircle circle = circumcircle(p[0], p[1], p[2]);
  // Without a circumcircle the centre falls back to a default Vector3. The radius is measured from
  // whichever centre was stored, so the sphere still passes through the first corner.
  faces[f].circumcentre = circle.exists ? circle.centre : Vector3{};
  faces[f].circumradius_squared = (p[0] - faces[f].circumcentre).length_squared();

  live_faces.push_back(f);
  record(ListChange::Kind::Appended, true, 0, f);
  for (std::size_t e : face_edges) edges[e].faces.push_back(f);
  for (std::size_t c : faces[f].corners) {
    // The face joins the corner's list before the refresh, so that its own normal and angle are
    // counted.
    vertices[c].faces.push_back(f);
    refresh_pseudo_normal(c);
  }
  face_grid.insert(f, face_box(f));
  index_sphere(f);
  return f;
}

void FrontMesh::delete_face(std::size_t f, std::uint32_t& next_generation) {
  // A repeated call changes nothing and uses up no generation.
  if (checked(faces, f).deleted) return;
  faces[f].deleted = true;
  const std::array<std::size_t, 3> face_edges = faces[f].edges;

  // Open edges of the face are about to vanish: the loops they belong to
  // become one, labelled by the first.
  std::vector<std::uint32_t> collected;
  for (std::size_t e : face_edges) {
    const std::uint32_t g = edges[e].generation;
    // One face on the edge means that face is f, so the edge is open now and gone afterwards. Each
    // generation is collected once.
    if (edges[e].faces.size() == 1 && std::find(collected.begin(), collected.end(), g) == collected.end())
      collected.push_back(g);
  }
  std::uint32_t label;
  if (collected.empty()) {
    // All three edges are inner, so removing the face opens a hole whose border is a new loop.
    label = next_generation++;
  } else {
    label = collected[0];
    if (collected.size() > 1) {
      // If the open edges carry generations 4 and 7, the label is 4 and every live edge marked 7
      // is relabelled 4.
      for (std::size_t e : live_edges) {
        if (std::find(collected.begin() + 1, collected.end(), edges[e].generation) != collected.end())
          edges[e].generation = label;
      }
    }
  }
  // Inner edges of the face become open below and join the loop, whatever label they had.
  for (std::size_t e : face_edges) edges[e].generation = label;

  for (std::size_t e : face_edges) {
    FrontEdge& edge = edges[e];
    // The edge must run along its first face. If f is first, the other face moves up to that place
    // and runs the opposite way, so the ends are swapped. This has to be decided before f leaves
    // the list.
    if (edge.faces.size() == 2 && edge.faces[0] == f) std::swap(edge.start, edge.end);
    remove_last(edge.faces, f);
    if (!edge.faces.empty() || edge.deleted) continue;
    edge.deleted = true;
    // May delete the end vertex as well. The edge reference stays valid because nothing here adds
    // to edges.
    detach_edge_from(edge.start, e);
    detach_edge_from(edge.end, e);
    remove_first(live_edges, e);
  }

  // The box comes out as it was filed even if a corner was just deleted, since deleted vertices
  // keep their position.
  face_grid.remove(f, face_box(f));
  unindex_sphere(f);
  if (const std::optional<std::size_t> place = remove_last(live_faces, f)) {
    record(ListChange::Kind::SwapRemoved, true, *place, f);
  }
  for (std::size_t c : faces[f].corners) remove_first(vertices[c].faces, f);
  for (std::size_t c : faces[f].corners) {
    // A deleted corner has no faces left, and refreshing it would divide by a zero angle sum.
    if (!vertices[c].deleted) refresh_pseudo_normal(c);
  }
}

void FrontMesh::detach_edge_from(std::size_t vertex, std::size_t edge) {
  remove_first(vertices[vertex].edges, edge);
  if (vertices[vertex].edges.empty() && !vertices[vertex].deleted) delete_vertex(vertex);
}

void FrontMesh::delete_vertex(std::size_t v) {
  FrontVertex& vertex = vertices[v];
  vertex.deleted = true;
  vertex_grid.remove(v, AxisAlignedBoundingBox::point(vertex.position));
  const std::size_t place = vertex.live_index;
  // Erases in place instead of filling the gap, to keep creation order. Deleting vertex 2 from [0,
  // 2, 5, 6] gives [0, 5, 6], and vertices 5 and 6 get live_index 1 and 2.
  live_vertices.erase(live_vertices.begin() + static_cast<std::ptrdiff_t>(place));
  record(ListChange::Kind::Erased, false, place, v);
  for (std::size_t i = place; i < live_vertices.size(); ++i) vertices[live_vertices[i]].live_index = i;
}

void FrontMesh::mark() {
  // The journal names each vertex whose flag is set, so the flags are reset through it, before it
  // is cleared, without a pass over all vertices.
  for (const JournalEntry& entry : journal_) vertices[entry.vertex].moved_since_mark = false;
  journal_.clear();
  list_changes_.clear();
}

void FrontMesh::record(ListChange::Kind kind, bool face_list, std::size_t place, std::size_t value) {
  list_changes_.push_back({kind, face_list, place, value});
}

// Copies the current lists and undoes the logged changes from newest to oldest, so each step meets
// the list as its change left it.
FrontMesh::LiveLists FrontMesh::live_lists_at_mark() const {
  LiveLists lists{live_vertices, live_faces};
  for (std::size_t k = list_changes_.size(); k-- > 0;) {
    const ListChange& change = list_changes_[k];
    std::vector<std::size_t>& list = change.faces ? lists.faces : lists.vertices;
    switch (change.kind) {
      case ListChange::Kind::Appended:
        error::ensure(!list.empty() && list.back() == change.value, "the front's journal lost an appended entry");
        list.pop_back();
        break;
      case ListChange::Kind::Erased:
        error::ensure(change.place <= list.size(), "the front's journal lost an erased entry");
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(change.place), change.value);
        break;
      case ListChange::Kind::SwapRemoved:
        // The last entry filled the gap: put it back at the end.
        error::ensure(change.place <= list.size(), "the front's journal lost a removed entry");
        // Undoing the removal of 7 from [4, 7, 9] starts at [4, 9], appends to get [4, 9, 7] and
        // swaps place 1 with the end. If the value was last, the swap is with itself.
        list.push_back(change.value);
        std::swap(list[change.place], list.back());
        break;
    }
  }
  return lists;
}

void FrontMesh::relocate(std::size_t v, const Vector3& position) {
  vertex_grid.remove(v, AxisAlignedBoundingBox::point(checked(vertices, v).position));
  // Later moves before the next mark are not logged, as only the position at the mark matters.
  if (!vertices[v].moved_since_mark) {
    vertices[v].moved_since_mark = true;
    journal_.push_back({v, vertices[v].position});
  }
  const std::vector<std::size_t> moved = vertices[v].faces;
  // The boxes depend on the vertex position, so all the faces leave the grid before it is
  // overwritten and return after.
  for (std::size_t f : moved) face_grid.remove(f, face_box(f));
  vertices[v].position = position;
  vertex_grid.insert(v, AxisAlignedBoundingBox::point(position));
  for (std::size_t f : moved) {
    face_grid.insert(f, face_box(f));
    refresh_normal(f);
    // A corner shared by several moved faces is refreshed once for each; the last refresh comes
    // after all of them have their new normals.
    for (std::size_t c : faces[f].corners) refresh_pseudo_normal(c);
  }
}

std::optional<std::size_t> FrontMesh::edge_between(std::size_t a, std::size_t b) const {
  for (std::size_t e : checked(vertices, a).edges) {
    // Matches either direction. The vertices a and b must differ, since each edge listed here
    // already ends at a.
    if (edges[e].start == b || edges[e].end == b) return e;
  }
  return std::nullopt;
}

// Weights each face normal by the face's angle at v: angles of 90° and 45° give weights 2/3 and
// 1/3. The vertex needs at least one face.
void FrontMesh::refresh_pseudo_normal(std::size_t v) {
  checked(vertices, v);
  FrontVertex& vertex = vertices[v];
  Vector3 weighted;
  double total = 0.0;
  for (std::size_t f : vertex.faces) {
    const FrontFace& face = faces[f];
    Vector3 others[2];
    int count = 0;
    for (std::size_t c : face.corners) {
      if (c != v && count < 2) others[count++] = vertices[c].position;
    }
    const Vector3 d1 = unit(others[0] - vertex.position);
    const Vector3 d2 = unit(others[1] - vertex.position);
    const double angle = clamped_acos(d1.dot(d2));
    weighted += face.normal * angle;
    total += angle;
  }
  // Divides by the angle sum, not by the length, so the result is shorter than a unit vector where
  // the normals disagree: about 0.707 for two perpendicular normals with equal angles.
  vertex.pseudo_normal = weighted * (1.0 / total);
}

Triangle FrontMesh::face_corners(std::size_t f) const {
  const FrontFace& face = checked(faces, f);
  return {vertices[face.corners[0]].position, vertices[face.corners[1]].position, vertices[face.corners[2]].position};
}

void FrontMesh::set_circumradius_squared(std::size_t f, double radius_squared) {
  const bool live = !checked(faces, f).deleted;
  // The old radius is needed to find the present entry, so it is unindexed before the change.
  // Deleted faces are not in the index and stay out.
  if (live) unindex_sphere(f);
  faces[f].circumradius_squared = radius_squared;
  if (live) index_sphere(f);
}

AxisAlignedBoundingBox FrontMesh::face_box(std::size_t f) const {
  const Triangle p = face_corners(f);
  return box_of(p);
}

void FrontMesh::refresh_normal(std::size_t f) {
  const Triangle p = face_corners(f);
  faces[f].normal = unit((p[1] - p[0]).cross(p[2] - p[0]));
}

bool FrontMesh::sphere_contains(std::size_t f, const Vector3& p) const {
  const FrontFace& face = faces[f];
  return (p - face.circumcentre).length_squared() <= face.circumradius_squared + sphere_tolerance_;
}

std::optional<AxisAlignedBoundingBox> FrontMesh::sphere_box(std::size_t f) const {
  const FrontFace& face = faces[f];
  const Vector3& c = face.circumcentre;
  const double reach = std::sqrt(face.circumradius_squared + sphere_tolerance_);
  // The box must hold every point whose rounded squared distance passes the
  // test: a relative margin for the rounding of the distance, an absolute
  // one for the rounding of the box's own bounds.
  const double magnitude = std::max({std::abs(c.x), std::abs(c.y), std::abs(c.z), reach});
  // For a centre at (1000, 0, 0) and a reach of 2, h is 2 + 2e-9 + 1e-9.
  const double h = reach * (1.0 + 1e-9) + magnitude * 1e-12;
  const AxisAlignedBoundingBox box{c - Vector3{h, h, h}, c + Vector3{h, h, h}};
  // With no box, the caller keeps the face in unbounded_spheres_, which is scanned in full for
  // each point the grid can address.
  if (!sphere_grid_.addresses(box.minimum) || !sphere_grid_.addresses(box.maximum)) return std::nullopt;
  return box;
}

void FrontMesh::index_sphere(std::size_t f) {
  const FrontFace& face = faces[f];
  if (!sphere_can_hold(face)) return;
  if (const auto box = sphere_box(f)) {
    sphere_grid_.insert(f, *box);
  } else {
    unbounded_spheres_.push_back(f);
  }
}

void FrontMesh::unindex_sphere(std::size_t f) {
  const FrontFace& face = faces[f];
  if (!sphere_can_hold(face)) return;
  // Repeats the choice made by index_sphere, which holds only while centre and radius are as they
  // were when the face was indexed.
  if (const auto box = sphere_box(f)) {
    sphere_grid_.remove(f, *box);
  } else {
    remove_first(unbounded_spheres_, f);
  }
}

}  // namespace vossic::tools::autocage
