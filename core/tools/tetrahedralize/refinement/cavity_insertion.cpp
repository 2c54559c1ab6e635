#include "core/tools/tetrahedralize/refinement/cavity_insertion.hpp"

#include <algorithm>
#include <cmath>

#include "core/geometry/circumcentre.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/shapes.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/smallest_corner_rows.hpp"

namespace vossic::tools::tetrahedralize::refinement {
namespace {

// A cavity of more elements is not filled: in a mesh that is not Delaunay a
// far-reaching cavity means the point sits badly, and it would cost more
// than the point can gain.
constexpr std::size_t kLargestCavity = 256;
// The least orientation value of a cone over the cube of its longest edge
// (the regular tetrahedron has 0.118): flatter cones are refused.
constexpr double kFlattestCone = 1e-3;
// A walk towards the point that takes more steps than this (it may circle
// in a mesh that is not Delaunay) decides nothing.
constexpr std::size_t kLongestWalk = 64;

std::array<PointIndex, 3> face_corners(const std::array<PointIndex, 4>& corners, int face) {
  const auto& f = mesh::elements::kFaces[face];
  return {corners[f[0]], corners[f[1]], corners[f[2]]};
}

}  // namespace

CavityInsertion::CavityInsertion(Mesh& mesh)
    : mesh_(mesh), links_(mesh.volume_elements()), spheres_(mesh.volume_elements().size()),
      in_cavity_(mesh.volume_elements().size(), 0), face_notes_(4 * mesh.volume_elements().size(), 0),
      note_stamps_(mesh.volume_elements().size(), 0) {}

std::uint8_t& CavityInsertion::note(ElementIndex element, int face) {
  if (note_stamps_[element] != stamp_) {
    note_stamps_[element] = stamp_;
    std::fill_n(face_notes_.begin() + 4 * std::size_t{element}, 4, std::uint8_t{0});
  }
  return face_notes_[4 * std::size_t{element} + face];
}

const CavityInsertion::Sphere& CavityInsertion::sphere(ElementIndex element) {
  Sphere& s = spheres_[element];
  if (s.radius_squared < 0.0 && !std::isnan(s.radius_squared)) {
    const auto& c = mesh_.volume_element(element).corners;
    const std::array<Vector3, 4> p{mesh_.position(c[0]), mesh_.position(c[1]), mesh_.position(c[2]),
                                   mesh_.position(c[3])};
    const Vector3 offset = flat_tetrahedra::circumcentre_offset(p);
    const double r2 = offset.length_squared();
    // NaN marks a flat element as worked out: it holds no point.
    s = std::isfinite(r2) ? Sphere{p[0] + offset, r2} : Sphere{p[0], std::nan("")};
  }
  return s;
}

bool CavityInsertion::is_surface_face(const std::array<PointIndex, 3>& corners) const {
  // Surface faces join boundary points only.
  for (const PointIndex c : corners) {
    if (mesh_.point(c).point_type == PointType::Inner) return false;
  }
  return mesh_.surface_faces().contains(mesh::sorted_triangle(corners));
}

bool CavityInsertion::encroaches(const std::array<PointIndex, 3>& corners, const Vector3& point) const {
  const Vector3& a = mesh_.position(corners[0]);
  const Vector3& b = mesh_.position(corners[1]);
  const Vector3& c = mesh_.position(corners[2]);
  const auto [wa, wb, wc] = vossic::geometry::circumcentre::weights(a, b, c);
  const double sum = wa + wb + wc;
  if (!(sum > 0.0)) return true;  // a flat face: keep away from it
  const Vector3 centre = (a * wa + b * wb + c * wc) * (1.0 / sum);
  return (point - centre).length_squared() < (a - centre).length_squared();
}

bool CavityInsertion::reachable(ElementIndex seed, const Vector3& point) {
  // A cavity that can be filled is star-shaped from the point (its cones
  // tile it), so from any of its elements a face with the point beyond it
  // leads to another of its elements: the walk across such faces from the
  // seed stays inside it until it reaches the element holding the point.
  // Every element on the way then holds the point in its circumsphere and
  // lies in the seed's domain, no face crossed is a surface face, and each
  // of their surface faces bounds the cavity, so the point must not
  // encroach upon it. A walk that breaks one of these shows that no such
  // cavity keeps the seed, in a few steps where growing the cavity took
  // dozens of elements (most candidates on thin walls fail this way).
  ElementIndex current = seed;
  for (std::size_t step = 0; step < kLongestWalk; ++step) {
    const auto& corners = mesh_.volume_element(current).corners;
    int beyond = -1;
    for (int f = 0; f < 4; ++f) {
      const auto face = face_corners(corners, f);
      const std::array<Vector3, 4> cone{point, mesh_.position(face[0]), mesh_.position(face[1]),
                                        mesh_.position(face[2])};
      if (is_surface_face(face)) {
        if (!(flat_tetrahedra::shape(cone) > kFlattestCone) || encroaches(face, point)) return false;
      } else if (beyond < 0 && flat_tetrahedra::value(cone) > 0.0) {
        beyond = f;
      }
    }
    if (beyond < 0) return true;  // the element holds the point
    const ElementIndex next = links_.across(current, beyond);
    if (next == ElementLinks::kNone || mesh_.volume_element(next).domain != domain_) return false;
    const Sphere& s = sphere(next);
    if (!((point - s.centre).length_squared() < s.radius_squared)) return false;
    current = next;
  }
  return true;
}

bool CavityInsertion::find(ElementIndex seed, const Vector3& point) {
  for (const ElementIndex e : cavity_) in_cavity_[e] = 0;
  cavity_.clear();
  if (++stamp_ == 0) {
    std::ranges::fill(note_stamps_, 0);
    stamp_ = 1;
  }
  faces_.clear();
  cones_.clear();
  domain_ = mesh_.volume_element(seed).domain;
  if (!reachable(seed, point)) return false;
  cavity_.push_back(seed);
  in_cavity_[seed] = 1;
  // Grown breadth first, in face order: the cavity follows from the seed and
  // the point alone.
  for (std::size_t k = 0; k < cavity_.size(); ++k) {
    const ElementIndex e = cavity_[k];
    for (int f = 0; f < 4; ++f) {
      const ElementIndex other = links_.across(e, f);
      if (other == ElementLinks::kNone || in_cavity_[other] != 0) continue;
      if (mesh_.volume_element(other).domain != domain_) continue;
      // The kept circumsphere refuses most neighbours; the surface lookup
      // is asked only of those it takes.
      const Sphere& s = sphere(other);
      if (!((point - s.centre).length_squared() < s.radius_squared)) continue;
      if (is_surface_face(face_corners(mesh_.volume_element(e).corners, f))) continue;
      if (cavity_.size() == kLargestCavity) return false;
      cavity_.push_back(other);
      in_cavity_[other] = 1;
    }
  }
  // Shrunk until the point sees every boundary face from inside: an element
  // with a face the point does not see (or sees edge on) leaves, and the
  // faces it shared with the rest are boundary faces at the next look. An
  // element leaves only, so this ends. What a look learns of a face holds
  // for the same point at every later look (a face that passed stays
  // passed), so each face is judged once per point however many looks it
  // takes, and the cones are listed once, after the last look.
  for (;;) {
    leaving_.clear();
    for (const ElementIndex e : cavity_) {
      for (int f = 0; f < 4; ++f) {
        const ElementIndex other = links_.across(e, f);
        std::uint8_t& known = note(e, f);
        if (other != ElementLinks::kNone && in_cavity_[other] != 0) {
          // A surface face with the cavity on both sides would be lost.
          if ((known & kInnerFaceChecked) == 0) {
            if (is_surface_face(face_corners(mesh_.volume_element(e).corners, f))) return false;
            known |= kInnerFaceChecked;
          }
          continue;
        }
        if ((known & (kFlatCone | kSoundCone)) == 0) {
          const auto corners = face_corners(mesh_.volume_element(e).corners, f);
          const std::array<Vector3, 4> cone{point, mesh_.position(corners[0]), mesh_.position(corners[1]),
                                            mesh_.position(corners[2])};
          if (!(flat_tetrahedra::shape(cone) > kFlattestCone)) {
            known |= kFlatCone;
          } else {
            if (is_surface_face(corners) && encroaches(corners, point)) return false;
            known |= kSoundCone;
          }
        }
        if ((known & kFlatCone) != 0) {
          leaving_.push_back(e);
          break;
        }
      }
    }
    if (leaving_.empty()) break;
    for (const ElementIndex e : leaving_) in_cavity_[e] = 0;
    std::erase_if(cavity_, [&](ElementIndex e) { return in_cavity_[e] == 0; });
    if (cavity_.empty()) return false;
  }
  const auto new_point = static_cast<PointIndex>(mesh_.points().size() + 1);
  faces_.clear();
  cones_.clear();
  for (const ElementIndex e : cavity_) {
    for (int f = 0; f < 4; ++f) {
      const ElementIndex other = links_.across(e, f);
      if (other != ElementLinks::kNone && in_cavity_[other] != 0) continue;
      const auto corners = face_corners(mesh_.volume_element(e).corners, f);
      faces_.emplace_back(e, f);
      cones_.push_back({new_point, corners[0], corners[1], corners[2]});
    }
  }
  if (!pair_cone_faces()) return false;
  mesh_.add_point(point);
  bool legal = true;
  for (const auto& cone : cones_) legal = legal && mesh_.tetrahedron_is_legal(cone);
  mesh_.remove_last_point();
  return legal;
}

bool CavityInsertion::pair_cone_faces() {
  // Face j (1 to 3) of a cone [p, a, b, c] holds p and the two corners other
  // than corner j: its boundary edge.
  struct EdgeRecord {
    std::array<PointIndex, 2> edge;
    std::uint32_t cone;
    int face;
    auto operator<=>(const EdgeRecord&) const = default;
  };
  std::vector<EdgeRecord> records;
  records.reserve(3 * cones_.size());
  for (std::uint32_t k = 0; k < cones_.size(); ++k) {
    const auto& c = cones_[k];
    for (int j = 1; j < 4; ++j) {
      const PointIndex u = c[j == 1 ? 2 : 1];
      const PointIndex v = c[j == 3 ? 2 : 3];
      records.push_back({{std::min(u, v), std::max(u, v)}, k, j});
    }
  }
  std::sort(records.begin(), records.end());
  cone_links_.assign(cones_.size(), {0, 0, 0, 0});
  for (std::size_t r = 0; r < records.size(); r += 2) {
    const bool paired = r + 1 < records.size() && records[r + 1].edge == records[r].edge &&
                        (r + 2 >= records.size() || records[r + 2].edge != records[r].edge);
    if (!paired) return false;
    cone_links_[records[r].cone][records[r].face] = records[r + 1].cone;
    cone_links_[records[r + 1].cone][records[r + 1].face] = records[r].cone;
  }
  return true;
}

ElementIndex CavityInsertion::fill(const Vector3& point) {
  mesh_.add_point(point);
  const auto first = static_cast<ElementIndex>(mesh_.volume_elements().size());
  for (const ElementIndex e : cavity_) {
    mesh_.volume_element(e).deleted = true;
    in_cavity_[e] = 0;
  }
  for (std::size_t k = 0; k < cones_.size(); ++k) {
    VolumeElement element;
    element.corners = cones_[k];
    element.domain = domain_;
    mesh_.add_volume_element(element);
    links_.add_element();
    spheres_.emplace_back();
    in_cavity_.push_back(0);
    face_notes_.insert(face_notes_.end(), 4, 0);
    note_stamps_.push_back(0);
    const auto added = static_cast<ElementIndex>(first + k);
    const auto [e, f] = faces_[k];
    const ElementIndex outer = links_.across(e, f);
    links_.link(added, 0, outer);
    if (outer != ElementLinks::kNone) links_.relink(outer, e, added);
    for (int j = 1; j < 4; ++j) links_.link(added, j, first + cone_links_[k][j]);
  }
  cavity_.clear();
  return first;
}

}  // namespace vossic::tools::tetrahedralize::refinement
