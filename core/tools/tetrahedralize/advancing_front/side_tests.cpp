#include <algorithm>
#include <string>

#include "core/error/internal_fault.hpp"
#include "core/math/dense_matrix.hpp"
#include "core/tools/tetrahedralize/advancing_front.hpp"
#include "core/tools/tetrahedralize/geometric_tests.hpp"

// Inside and side tests of the front, and the face tree they use.
namespace vossic::tools::tetrahedralize::advancing_front {
namespace {

// The ray of the inside test leaves along −d: an irregular direction, so it
// rarely runs along an edge of a regular mesh.
constexpr Vector3 kRayOpposite{-0.123871, -0.15432, 0.43989};
// The face tree's domain reaches half the points' extent beyond their box.
constexpr double kTreeDomainGrowth = 0.5;
// Face boxes grow by 1% so single-precision rounding loses no touching face.
constexpr double kFaceBoxGrowth = 0.01;

// Moves the upper corner out by `growth` of the extent, then the lower corner
// by `growth` of the distance to the new upper corner.
std::pair<Vector3, Vector3> grown(const Vector3& lower, const Vector3& upper, double growth) {
  const Vector3 new_upper = upper + (upper - lower) * growth;
  const Vector3 new_lower = lower - (new_upper - lower) * growth;
  return {new_lower, new_upper};
}

Vector3 componentwise_min(const Vector3& a, const Vector3& b) {
  return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
}
Vector3 componentwise_max(const Vector3& a, const Vector3& b) {
  return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
}

}  // namespace

bool AdvancingFront::inside(const Vector3& x) const { return inside_each(std::span<const Vector3>(&x, 1)).front(); }

std::vector<bool> AdvancingFront::inside_each(std::span<const Vector3> points) const {
  const Vector3& d = kRayOpposite;
  std::vector<std::uint32_t> crossings(points.size(), 0);
  for (const FrontFace& f : faces) {
    if (f.deleted) continue;
    const auto [pa, pb, pc] = triangle(f.corners);
    const Vector3 e1 = pb - pa;
    const Vector3 e2 = pc - pa;
    // Fixed size: the general matrix allocated four times per face.
    const auto inverse = math::dense_matrix::inverse_3x3({e1.x, e2.x, d.x, e1.y, e2.y, d.y, e1.z, e2.z, d.z});
    if (!inverse) continue;
    for (std::size_t k = 0; k < points.size(); ++k) {
      const Vector3 r = points[k] - pa;
      const auto [u, v, t] = math::dense_matrix::multiply_3x3(*inverse, {r.x, r.y, r.z});
      if (u >= 0.0 && v >= 0.0 && u + v <= 1.0 && t > 0.0) ++crossings[k];
    }
  }
  std::vector<bool> result(points.size());
  for (std::size_t k = 0; k < points.size(); ++k) result[k] = crossings[k] % 2 == 1;
  return result;
}

bool AdvancingFront::same_side(const Vector3& a, const Vector3& b,
                               std::optional<std::span<const std::uint32_t>> candidates) const {
  std::vector<std::uint32_t> near;
  if (!candidates) {
    if (!face_tree) error::fault("create_trees builds the face tree before same_side");
    face_tree->intersecting(componentwise_min(a, b), componentwise_max(a, b), near);
    candidates = near;
  }
  bool even = true;
  for (const std::uint32_t number : *candidates) {
    const FrontFace& f = face(number);
    if (f.deleted) continue;
    if (geometric_tests::intersect_triangle_line(triangle(f.corners), a, b)) even = !even;
  }
  return even;
}

void AdvancingFront::create_trees() {
  if (points.empty()) return;
  Vector3 lower = points[0].position;
  Vector3 upper = lower;
  for (const FrontPoint& p : points) {
    lower = componentwise_min(lower, p.position);
    upper = componentwise_max(upper, p.position);
  }
  const auto [domain_lower, domain_upper] = grown(lower, upper, kTreeDomainGrowth);
  AxisAlignedBoundingBoxSearchTree tree(domain_lower, domain_upper);
  // Faces 1 to the live count: no face has been deleted when the tree is made.
  for (std::uint32_t number = 1; number <= live_faces; ++number) {
    const auto [face_lower, face_upper] = face_axis_aligned_bounding_box(number);
    const auto [box_lower, box_upper] = grown(face_lower, face_upper, kFaceBoxGrowth);
    tree.insert(box_lower, box_upper, number);
  }
  face_tree = std::move(tree);
}

std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> AdvancingFront::locals(
    std::span<const std::uint32_t> candidates, std::uint32_t base, const Vector3& centre, double radius_squared) const {
  std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> split;
  for (const std::uint32_t number : candidates) {
    const Vector3& centroid = extent(number).centroid;
    // A distance that is not a number fails the comparison: the face is far.
    const bool is_near = number == base || radius_squared >= (centroid - centre).length_squared();
    (is_near ? split.first : split.second).push_back(number);
  }
  return split;
}

void AdvancingFront::missing_local_number(std::uint32_t number) {
  error::fault("the local numbering has no entry for front point " + std::to_string(number));
}

void AdvancingFront::no_room_for_local_points(std::uint32_t count) {
  error::fault("the local point list has no room past " + std::to_string(count) + " entries");
}

}  // namespace vossic::tools::tetrahedralize::advancing_front
