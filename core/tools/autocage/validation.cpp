#include <algorithm>
#include <cmath>

#include "core/tools/autocage/cage_growth.hpp"
#include "core/tools/autocage/intersections.hpp"

namespace vossic::tools::autocage {
namespace {

// A front-side record matters only where the next face is turned nearly the
// same way as the candidate.
constexpr double kAlignedLimit = 0.4;
// Shrinking a tested copy 2 % towards a corner keeps it off the edge and
// corners it shares with a neighbour.
constexpr double kKeep = 0.98;
constexpr double kPull = 0.02;

bool is_corner(const FrontFace& face, const std::optional<std::size_t>& id) {
  return id && (face.corners[0] == *id || face.corners[1] == *id || face.corners[2] == *id);
}

}  // namespace

std::optional<Triangle> kept_off_shared_corners(const Triangle& t, int shared) {
  const Vector3& a = t[0];
  const Vector3& b = t[1];
  const Vector3& c = t[2];
  switch (shared) {
    case 0: return t;
    case 1: case 2: case 3: return Triangle{a * kKeep + c * kPull, b * kKeep + c * kPull, c};
    case 4: case 6: return Triangle{b * kKeep + a * kPull, c * kKeep + a * kPull, a};
    case 5: return Triangle{c * kKeep + b * kPull, a * kKeep + b * kPull, b};
    default: return std::nullopt;  // the face is the triangle itself
  }
}

bool CageGrowth::self_intersects(const Triangle& t, const VertexIds& ids) const {
  const AxisAlignedBoundingBox box = box_of(t);
  const std::vector<std::size_t> near = front.face_grid.query(box);
  for (std::size_t f : near) {
    const FrontFace& face = front.faces[f];
    // The grid's cells hold faces whose boxes lie well apart from this one;
    // two triangles farther apart than the gap cannot cross.
    if (box.apart(box_of(front.face_corners(f)), gap)) continue;
    const int mask = (is_corner(face, ids[0]) ? 1 : 0) + (is_corner(face, ids[1]) ? 2 : 0) + (is_corner(face, ids[2]) ? 4 : 0);
    const std::optional<Triangle> tested = kept_off_shared_corners(t, mask);
    if (tested && triangles_intersect(*tested, front.face_corners(f))) return true;
  }
  return false;
}

bool CageGrowth::sphere_holds_facing_vertex(const Vector3& centre, const Vector3& normal,
                                        const std::array<std::size_t, 3>& ids, std::span<const UnitPlane> planes,
                                        double radius_squared) const {
  const double r = std::sqrt(radius_squared);
  const AxisAlignedBoundingBox box{centre - Vector3{r, r, r}, centre + Vector3{r, r, r}};
  const auto holds = [&](std::size_t v) {
    if (v == ids[0] || v == ids[1] || v == ids[2]) return false;
    const FrontVertex& vertex = front.vertices[v];
    const bool inside = std::all_of(planes.begin(), planes.end(),
                                    [&](const UnitPlane& plane) { return plane.value(vertex.position) < 0.0; });
    if (!inside || (vertex.position - centre).length_squared() > radius_squared) return false;
    const bool face_faces = std::any_of(vertex.faces.begin(), vertex.faces.end(), [&](std::size_t f) {
      return front.faces[f].normal.dot(normal) >= kFacingLimit;
    });
    return face_faces || vertex.pseudo_normal.dot(normal) >= kFacingLimit;
  };
  // The circle of a nearly straight corner is huge, and its box would make
  // the grid walk more cells than the front has vertices: then the live
  // vertices are read directly. A vertex in the sphere lies in the box the
  // grid query would scan, so both ways find the same answer; a box the
  // grid cannot place (not finite, or beyond its cell numbers even when
  // doubled, which covers the query's own enlargement) keeps the grid's
  // own answer.
  const UniformGrid& grid = front.vertex_grid;
  const Vector3 reach{2.0 * r, 2.0 * r, 2.0 * r};
  if (grid.addresses(centre - reach) && grid.addresses(centre + reach) &&
      cells_in(grid.query_block(box)) > front.live_vertices.size()) {
    return std::any_of(front.live_vertices.begin(), front.live_vertices.end(), holds);
  }
  const std::vector<std::size_t> near = grid.query(box);
  return std::any_of(near.begin(), near.end(), holds);
}

std::optional<FrontSide> CageGrowth::front_side(std::size_t v, std::size_t w, int side) const {
  for (std::size_t f : front.vertices[v].faces) {
    for (std::size_t e : front.faces[f].edges) {
      const FrontEdge& edge = front.edges[e];
      if (edge.faces.size() != 1) continue;
      if (edge.start != v && edge.end != v) continue;
      if (edge.start == w || edge.end == w) continue;
      return FrontSide{v, f, edge.start == v ? edge.end : edge.start, side};
    }
  }
  return std::nullopt;
}

std::optional<Circumcircle> CageGrowth::candidate_circle(std::size_t a, std::size_t b, const Vector3& pc) const {
  if (!pc.is_finite()) return std::nullopt;
  const Circumcircle circle = circumcircle(position(a), position(b), pc);
  if (!circle.exists) return std::nullopt;
  if (strict_checks && circle.radius_squared + tolerance > edge_length * edge_length) return std::nullopt;
  return circle;
}

bool CageGrowth::validate(std::size_t a, std::size_t b, const CandidateApex& apex, bool relaxed) {
  const Vector3& pc = apex.position;
  const std::optional<Circumcircle> circle = candidate_circle(a, b, pc);
  if (!circle) return false;
  const Vector3 pa = position(a), pb = position(b);
  const double rho = circle->radius_squared + tolerance;
  const Vector3 n = unit((pa - pb).cross(pc - pb));

  std::optional<std::size_t> own_face;
  if (const auto e = front.edge_between(a, b); e && !front.edges[*e].faces.empty()) own_face = front.edges[*e].faces[0];

  if (!relaxed) {
    // An apex inside the circumsphere of a face turned the same way would
    // make a sliver against that face.
    const bool in_sphere = front.any_circumsphere_holds(pc, [&](std::size_t g) {
      if (own_face && g == *own_face) return false;
      if (is_corner(front.faces[g], apex.vertex)) return false;
      return front.faces[g].normal.dot(n) >= kFacingLimit;
    });
    if (in_sphere) return false;
  }

  if (self_intersects({pb, pa, pc}, {b, a, apex.vertex})) return false;

  std::array<UnitPlane, 3> planes;
  std::span<const UnitPlane> used;
  if (relaxed) {
    planes = UnitPlane::bounding_edges({pc, pa, pb});
    used = planes;
  }
  if (sphere_holds_facing_vertex(circle->centre, n, {a, b, apex.vertex.value_or(b)}, used, rho)) return false;
  if (relaxed) return true;

  // Where the front turns on beyond a or b, the triangle that would later
  // close the corner between that next vertex and the apex must not fold
  // back against the candidate or the next face.
  for (const std::optional<FrontSide>& record : {front_side(a, b, 1), front_side(b, a, 0)}) {
    if (!record) continue;
    const Vector3 pu = position(record->vertex);
    const Vector3 px = position(record->next);
    const Vector3 nf = front.faces[record->face].normal;
    if (nf.dot(n) <= kAlignedLimit) continue;
    if (unit(pc - pu).dot(unit(px - pu)) < 0.0) continue;
    const double s = unit((px - pu).cross(pc - pu)).dot(n);
    Vector3 closing;
    if (record->side == 1) {
      if (!(s > 0.0)) continue;
      closing = unit((pa - pc).cross(px - pc));
    } else {
      if (!(s < 0.0)) continue;
      closing = unit((px - pc).cross(pb - pc));
    }
    if (n.dot(closing) < kFacingLimit || nf.dot(closing) < kFacingLimit) return false;
  }
  return true;
}

}  // namespace vossic::tools::autocage
