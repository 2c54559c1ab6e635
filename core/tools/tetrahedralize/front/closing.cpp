/*
 * Closes base faces of a tetrahedral front in one of two ways. fill_star_shaped_hole tests and
 * commits in one call, joining a small closed group of faces to one inner point. The rule path is
 * split: choose_rule takes permissions from point_permissions, tries the base triangle in three
 * rotations and screens each result with fits_base_face, all without touching the mesh or front;
 * apply then commits the result, and needs the same BaseFace because the rule's numbers index its
 * lists. Local, front and mesh numbers are separate, and front and local ones start at 1.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/front/advancing_front_mesher.hpp"
#include "core/tools/tetrahedralize/front/reference_transform.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/inner_point.hpp"

// Closing one base face: a star-shaped hole fill, or the best fitting rule.
namespace vossic::tools::tetrahedralize::advancing_front_mesher {
namespace {

constexpr double kLargeSize = 1e10;
// Where sizes are checked, nothing goes where the wanted size is at most
// this fraction of the base face's.
constexpr double kSmallestSizeFraction = 0.4 / 5.0;

// The world position of a local number of an application: local points
// first, then the application's new points.
const Vector3& application_position(const rules::RuleApplication& application, const BaseFace& base,
                                     std::uint32_t local) {
  if (local >= 1 && local <= base.points.size()) return base.points[local - 1];
  // With 5 base points, local 6 gives k = 1, the first new point. Local 0 is tested by itself
  // below because with no base points it would give k = 0 and pass the upper bound.
  const std::size_t k = static_cast<std::size_t>(local) - base.points.size();
  if (local == 0 || k > application.new_points.size()) {
    error::fault("a rule application refers to a missing local point " + std::to_string(local));
  }
  return application.new_points[k - 1];
}

// Bitwise, so that a zero's sign counts too.
bool same_triangles(std::span<const inner_point::Triangle> a, std::span<const inner_point::Triangle> b) {
  // Without padding, memcmp sees coordinates and nothing else.
  static_assert(sizeof(inner_point::Triangle) == 9 * sizeof(double), "a triangle is its nine coordinates");
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size_bytes()) == 0);
}

}  // namespace

double capped_mesh_size(const Mesh& mesh, const Vector3& point) {
  if (!mesh.local_mesh_size()) return kLargeSize;
  const double size = mesh.local_mesh_size()->mesh_size(point);
  // Written so that a NaN size also ends up as the large size.
  return size < kLargeSize ? size : kLargeSize;
}

// On false the mesh and front are as before; only scratch rows and failed_hole have changed. The
// face limit grows with the class: 22 faces at class 1, 40 at class 10.
bool AdvancingFrontMesher::fill_star_shaped_hole(Mesh& mesh, std::uint32_t base_face, std::uint32_t face_class) {
  // The hole: from the base face's corners, every face with two flagged
  // corners flags its third, until none is left with two. Such a closure
  // spreads over the whole connected front unless the hole is closed, so
  // it stops as soon as it holds more faces than a fill may have. A face
  // is met from each of its flagged corners through the corner's chain of
  // faces, so the hole does not depend on the order of the meetings.
  const std::size_t most_faces = 2 * static_cast<std::size_t>(face_class) + 20;
  std::vector<std::uint8_t>& flagged = front.hole_flags;
  // Indexed by front point number, which starts at 1, hence the extra entry. The flags must all be
  // 0 between calls.
  if (flagged.size() < front.points.size() + 1) flagged.resize(front.points.size() + 1, 0);
  std::vector<std::uint32_t>& points = front.hole_points;
  std::vector<std::uint32_t>& face_numbers = front.hole_faces;
  points.clear();
  face_numbers.clear();
  if (front.hole_stamps.size() < front.faces.size()) front.hole_stamps.resize(front.faces.size(), 0);
  // A fresh stamp per call makes the marks of former calls void without clearing the row.
  const std::uint32_t stamp = ++front.hole_stamp;
  const auto flag = [&](std::uint32_t c) {
    if (flagged[c] != 0) return;
    flagged[c] = 1;
    points.push_back(c);
  };
  for (const std::uint32_t c : front.face(base_face).corners) flag(c);
  bool too_many = false;
  const auto visit = [&](std::uint32_t f) {
    const FrontFace& face = front.faces[f - 1];
    if (too_many || face.deleted || front.hole_stamps[f - 1] == stamp) return;
    const auto& c = face.corners;
    // A face turned away here is not stamped, so it can still be taken later: once a second corner
    // is flagged, that corner's own turn in the list meets the face again.
    if (flagged[c[0]] + flagged[c[1]] + flagged[c[2]] < 2) return;
    front.hole_stamps[f - 1] = stamp;
    face_numbers.push_back(f);
    for (const std::uint32_t k : c) flag(k);
    too_many = face_numbers.size() > most_faces;
  };
  // The visit appends to points while this loop runs, so it goes by index; an iterator would not
  // survive the growth.
  for (std::size_t next = 0; next < points.size() && !too_many; ++next) front.for_each_face_at(points[next], visit);
  // Comes before every return, so an abandoned hole leaves no flags behind for the next call.
  for (const std::uint32_t c : points) flagged[c] = 0;
  if (too_many) return false;
  // Ascending numbers give the same hole the same triangle order, which the bitwise comparison
  // with failed_hole relies on.
  std::sort(face_numbers.begin(), face_numbers.end());
  std::vector<inner_point::Triangle>& triangles = hole_triangles;
  triangles.clear();
  for (const std::uint32_t f : face_numbers) triangles.push_back(front.triangle(front.face(f).corners));
  // A face that fails here is raised a class and usually comes back before
  // the front around it changes: the same triangles, bit for bit, have no
  // inner point again.
  if (same_triangles(triangles, failed_hole)) return false;
  const auto inside = inner_point::find_inner_point(triangles);
  if (!inside) {
    failed_hole.assign(triangles.begin(), triangles.end());
    return false;
  }
  // The mesh points of the faces, read before deletion can free their slots.
  std::vector<std::array<PointIndex, 3>> corners;
  for (const std::uint32_t f : face_numbers) {
    const auto& c = front.face(f).corners;
    corners.push_back({front.point(c[0]).point, front.point(c[1]).point, front.point(c[2]).point});
  }
  for (const std::uint32_t f : face_numbers) front.delete_face(f);
  // The centre joins the mesh but not the front, since no front face uses it. Each deleted face
  // becomes the base of one element, so a hole of 4 faces gives 4 elements.
  const PointIndex centre = mesh.add_point(*inside);
  for (const auto& c : corners) {
    VolumeElement element;
    element.corners = {c[0], c[1], c[2], centre};
    mesh.add_volume_element(element);
  }
  return true;
}

// Above kSizeCheckedLevels every point is allowed. Below that, with a base size of 10 the bound is
// 0.8: a point wanting 0.5 is refused, one wanting 1.0 is allowed.
void point_permissions(const BaseFace& base, const Mesh& mesh, std::uint32_t face_class,
                       std::vector<rules::PointPermission>& permissions) {
  permissions.assign(base.points.size(), rules::PointPermission::Allowed);
  if (face_class > kSizeCheckedLevels) return;
  // Gathered sizes count only when there is one per point; otherwise each is asked from the mesh.
  const bool known = base.point_sizes.size() == base.points.size();
  for (std::size_t k = 0; k < base.points.size(); ++k) {
    const double size = known ? base.point_sizes[k] : capped_mesh_size(mesh, base.points[k]);
    if (!(size > base.local_size * kSmallestSizeFraction)) {
      permissions[k] = rules::PointPermission::Refused;
    }
  }
}

// Every element must pass, with new points already in world coordinates. The size test over the
// element's box lapses at high classes, but the distance limit from the base centroid holds at
// every class.
bool fits_base_face(const rules::RuleApplication& application, const BaseFace& base, const Mesh& mesh,
                    std::uint32_t face_class) {
  for (const auto& element : application.elements) {
    std::array<Vector3, 4> corners;
    for (int k = 0; k < 4; ++k) corners[k] = application_position(application, base, element[k]);
    if (face_class <= kSizeCheckedLevels) {
      Vector3 lower = corners[0];
      Vector3 upper = corners[0];
      for (const Vector3& c : corners) {
        for (int axis = 0; axis < 3; ++axis) {
          lower[axis] = std::min(lower[axis], c[axis]);
          upper[axis] = std::max(upper[axis], c[axis]);
        }
      }
      double smallest = kLargeSize;
      if (mesh.local_mesh_size()) {
        smallest = mesh.local_mesh_size()->minimum_mesh_size(lower, upper);
        if (!(smallest < kLargeSize)) smallest = kLargeSize;
      }
      if (smallest < base.local_size * kSmallestSizeFraction) return false;
    }
    for (const Vector3& c : corners) {
      if ((c - base.centroid).length() > base.reach) return false;
    }
  }
  return true;
}

std::optional<rules::RuleApplication> AdvancingFrontMesher::choose_rule(const BaseFace& base, const Mesh& mesh,
                                                                       std::uint32_t face_class) {
  point_permissions(base, mesh, face_class, permissions);
  const auto [t0, t1, t2] = base.faces.at(0);
  // Cyclic shifts keep the triangle's orientation; the unshifted order comes last. The first
  // rotation whose result fits wins, and later ones are not tried.
  const std::array<std::array<std::uint32_t, 3>, 3> rotations{{{t1, t2, t0}, {t2, t0, t1}, {t0, t1, t2}}};
  std::vector<Vector3>& reference = reference_points;
  reference.resize(base.points.size());
  std::vector<rules::PointPermission>& rotated = rotated_permissions;
  rotated.resize(permissions.size());
  for (std::uint32_t r = 1; r <= 3; ++r) {
    const auto& abc = rotations[r - 1];
    const ReferenceTransform transform = ReferenceTransform::create(
        base.points[abc[0] - 1], base.points[abc[1] - 1], base.points[abc[2] - 1], base.local_size);
    transform.reference_all(base.points, reference);
    for (std::size_t k = 0; k < base.points.size(); ++k) {
      // Behind overrides a refusal. It is worked out anew per rotation, from the unrotated
      // permissions, because the reference coordinates change with the transform.
      rotated[k] = reference[k].z > 0.0 ? rules::PointPermission::Behind : permissions[k];
    }
    const rules::LocalFront local{reference, rotated, base.faces, base.near_count};
    auto application = rule_set.apply(local, static_cast<std::int32_t>(face_class), r);
    if (!application) continue;
    // Rules place new points in reference coordinates; they must be in world ones before the fit
    // test, which mixes them with base.points, and before apply stores them.
    for (Vector3& p : application->new_points) p = transform.world(p);
    if (fits_base_face(*application, base, mesh, face_class)) return application;
  }
  return std::nullopt;
}

void AdvancingFrontMesher::apply(Mesh& mesh, const BaseFace& base, const rules::RuleApplication& application) {
  std::vector<std::uint32_t> front_points = base.front_points;
  for (const Vector3& p : application.new_points) {
    const PointIndex n = mesh.add_point(p);
    // Appending in order makes local numbers past the base points resolve: with 5 base points, the
    // first new one is local 6, at index 5.
    front_points.push_back(front.add_point(p, n));
  }
  auto front_point = [&](std::uint32_t local) {
    if (local == 0 || local > front_points.size()) {
      error::fault("a rule application refers to a missing local point " + std::to_string(local));
    }
    return front_points[local - 1];
  };
  for (const auto& e : application.elements) {
    VolumeElement element;
    // Elements store mesh points, so each local number goes through the front point to its mesh
    // point, while new faces below keep front numbers.
    for (int k = 0; k < 4; ++k) element.corners[k] = front.point(front_point(e[k])).point;
    mesh.add_volume_element(element);
  }
  for (const auto& f : application.new_faces) front.add_face({front_point(f[0]), front_point(f[1]), front_point(f[2])});
  // Old faces go last: deletion can free point slots, and the elements and new faces above still
  // look points up.
  for (const std::uint32_t k : application.deleted_faces) {
    if (k == 0 || k > base.face_numbers.size()) error::fault("a rule deletes a missing local face " + std::to_string(k));
    front.delete_face(base.face_numbers[k - 1]);
  }
}

void AdvancingFrontMesher::add_points_inside(Mesh& mesh, std::span<const Vector3> points, const Vector3& lower,
                                             const Vector3& upper) {
  for (const Vector3& p : points) {
    bool inside = true;
    for (int axis = 0; axis < 3; ++axis) {
      // The bounds themselves count as inside, and a NaN coordinate fails the test.
      if (!(lower[axis] <= p[axis] && p[axis] <= upper[axis])) inside = false;
    }
    if (!inside) continue;
    front.add_point(p, mesh.add_point(p));
  }
}

void cut_along_front(LocalMeshSize& size, const AdvancingFront& front, std::uint32_t first) {
  std::vector<std::pair<Vector3, Vector3>> regions;
  regions.reserve(front.live_faces);
  // Reads faces 1 to live_faces, so the front must hold no deleted faces among its numbers, or
  // live ones past the count would be missed.
  for (std::uint32_t f = 1; f <= front.live_faces; ++f) {
    auto [lower, upper] = front.face_axis_aligned_bounding_box(f);
    // A tenth of the box diagonal on every side gives even a flat face's box some thickness: 3 by
    // 4 by 0 has diagonal 5 and grows to 4 by 5 by 1.
    const double d = 0.1 * (upper - lower).length();
    const Vector3 grow{d, d, d};
    regions.emplace_back(lower - grow, upper + grow);
  }
  size.cut_boundaries(regions, first);
}

AdvancingFrontMesher::AdvancingFrontMesher() : rule_set(rules::tetrahedron_rules()) {}

}  // namespace vossic::tools::tetrahedralize::advancing_front_mesher
