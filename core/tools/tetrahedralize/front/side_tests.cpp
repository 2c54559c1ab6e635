#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "core/error/internal_fault.hpp"
#include "core/math/dense_matrix.hpp"
#include "core/tools/tetrahedralize/front/advancing_front.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/geometric_tests.hpp"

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

// The points of an inside test in nested boxes, so that a face passes over
// the boxes where its ray test can count no point. A box is passed over only
// when u, v, t or 1 − (u + v) keeps its failing sign over the whole box by a
// margin far beyond the rounding of the per-point test: every point still
// gets exactly the crossings that testing it against every face gives.
// The boxes are taken in coordinates sheared along the ray, so that a box
// split across the ray is a column the ray runs along, and a face's shadow
// meets few of them.
class PointTree {
 public:
  explicit PointTree(std::span<const Vector3> points) : order_(points.size()), sheared_(points.size()) {
    if (points.empty()) return;
    for (std::uint32_t k = 0; k < order_.size(); ++k) order_[k] = k;
    nodes_.resize(1);
    const bool finite = std::all_of(points.begin(), points.end(), [](const Vector3& p) {
      return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
    });
    // A few points are tested sooner than bounded; points beyond the finite
    // range have no bound. Either way: one leaf, never skipped.
    if (points.size() <= kLeafPoints || !finite) {
      nodes_[0] = {{}, {}, 0.0, 0, static_cast<std::uint32_t>(points.size()), kLeaf};
      bounded_ = false;
      return;
    }
    for (std::size_t k = 0; k < points.size(); ++k) sheared_[k] = sheared(points[k]);
    split(points, 0, 0, static_cast<std::uint32_t>(points.size()));
  }

  // Calls `count(k)` once for every point k in the boxes that the face,
  // given by the inverse of its ray system and its first corner, may count.
  template <class Count>
  void visit_unless_missed(const std::array<double, 9>& inverse, const Vector3& corner,
                           std::vector<std::uint32_t>& stack, Count&& count) const {
    if (nodes_.empty()) return;
    // Entries beyond the finite range have no rounding bound either.
    const bool bounded =
        bounded_ && std::all_of(inverse.begin(), inverse.end(), [](double m) { return std::isfinite(m); });
    const Face face = bounded ? sheared_face(inverse, corner) : Face{};
    stack.assign(1, 0);
    while (!stack.empty()) {
      const Node& node = nodes_[stack.back()];
      stack.pop_back();
      if (bounded && missed(node, face)) continue;
      if (node.left == kLeaf) {
        for (std::uint32_t i = node.begin; i < node.end; ++i) count(order_[i]);
        continue;
      }
      stack.push_back(node.left + 1);
      stack.push_back(node.left);
    }
  }

 private:
  struct Node {
    // The box of the sheared points, and their largest coordinate magnitude
    // before the shear, which bounds the shear's rounding.
    Vector3 lower;
    Vector3 upper;
    double magnitude = 0.0;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    // The children sit at left and left + 1; the root's index marks a leaf.
    std::uint32_t left = 0;
  };
  // The rows of u, v, t and u + v over the sheared coordinates, the sum of
  // the magnitudes each row's rounding scales with, and the face's first
  // corner sheared.
  struct Face {
    std::array<Vector3, 4> rows{};
    std::array<double, 4> magnitudes{};
    Vector3 corner;
    double corner_magnitude = 0.0;
  };
  static constexpr std::uint32_t kLeaf = 0;
  static constexpr std::uint32_t kLeafPoints = 8;
  // Near the ray's slopes x/z and y/z, with few bits.
  static constexpr double kShearX = -0.28125;
  static constexpr double kShearY = -0.3515625;
  // Splits across the ray come first: a column is cut along the ray only
  // when it is ten times longer than wide.
  static constexpr double kAlongRayWeight = 0.1;
  // The per-point test, the shear and the box bound below are each off by a
  // few units in the last place of the magnitudes they sum; the margin is
  // far beyond all of them.
  static constexpr double kRelativeMargin = 1e-12;
  // Covers products that fall below the normal range.
  static constexpr double kAbsoluteMargin = 1e-280;

  static Vector3 sheared(const Vector3& p) { return {p.x - kShearX * p.z, p.y - kShearY * p.z, p.z}; }
  static double magnitude(const Vector3& p) { return std::max({std::abs(p.x), std::abs(p.y), std::abs(p.z)}); }

  // u = m · (p − a) = m_x X + m_y Y + (m_z + m_x kx + m_y ky) Z over the
  // sheared coordinates X, Y, Z of p − a.
  static Face sheared_face(const std::array<double, 9>& m, const Vector3& corner) {
    Face face;
    for (int r = 0; r < 3; ++r) {
      const double* row = &m[3 * r];
      face.rows[r] = {row[0], row[1], row[2] + row[0] * kShearX + row[1] * kShearY};
      face.magnitudes[r] = std::abs(row[0]) + std::abs(row[1]) + std::abs(row[2]) + std::abs(face.rows[r].z);
    }
    face.rows[3] = face.rows[0] + face.rows[1];
    face.magnitudes[3] = face.magnitudes[0] + face.magnitudes[1];
    face.corner = sheared(corner);
    face.corner_magnitude = magnitude(corner);
    return face;
  }

  static double greatest(const Vector3& m, const Vector3& lo, const Vector3& hi) {
    return std::max(m.x * lo.x, m.x * hi.x) + std::max(m.y * lo.y, m.y * hi.y) + std::max(m.z * lo.z, m.z * hi.z);
  }
  static double least(const Vector3& m, const Vector3& lo, const Vector3& hi) {
    return std::min(m.x * lo.x, m.x * hi.x) + std::min(m.y * lo.y, m.y * hi.y) + std::min(m.z * lo.z, m.z * hi.z);
  }

  // True when no point of the box can pass u >= 0, v >= 0, u + v <= 1 and
  // t > 0. A bound that is not a number compares false: no skip.
  static bool missed(const Node& node, const Face& face) {
    const Vector3 lo = node.lower - face.corner;
    const Vector3 hi = node.upper - face.corner;
    const double reach = std::max(std::abs(lo.x), std::abs(hi.x)) + std::max(std::abs(lo.y), std::abs(hi.y)) +
                         std::max(std::abs(lo.z), std::abs(hi.z)) + node.magnitude + face.corner_magnitude;
    const double unit = kRelativeMargin * reach;
    const double u_margin = unit * face.magnitudes[0] + kAbsoluteMargin;
    if (greatest(face.rows[0], lo, hi) + u_margin < 0.0) return true;
    const double v_margin = unit * face.magnitudes[1] + kAbsoluteMargin;
    if (greatest(face.rows[1], lo, hi) + v_margin < 0.0) return true;
    if (greatest(face.rows[2], lo, hi) + unit * face.magnitudes[2] + kAbsoluteMargin < 0.0) return true;
    // The sum's own rounding is relative to 1.
    return least(face.rows[3], lo, hi) - u_margin - v_margin - kRelativeMargin > 1.0;
  }

  // Fills node `at` with the points order_[begin, end) and splits it at the
  // median of its longest side until a few points are left.
  void split(std::span<const Vector3> points, std::uint32_t at, std::uint32_t begin, std::uint32_t end) {
    Vector3 lower = sheared_[order_[begin]];
    Vector3 upper = lower;
    double largest = 0.0;
    for (std::uint32_t i = begin; i < end; ++i) {
      lower = componentwise_min(lower, sheared_[order_[i]]);
      upper = componentwise_max(upper, sheared_[order_[i]]);
      largest = std::max(largest, magnitude(points[order_[i]]));
    }
    nodes_[at] = {lower, upper, largest, begin, end, kLeaf};
    if (end - begin <= kLeafPoints) return;
    const Vector3 size{upper.x - lower.x, upper.y - lower.y, (upper.z - lower.z) * kAlongRayWeight};
    const int axis = size.x >= size.y && size.x >= size.z ? 0 : (size.y >= size.z ? 1 : 2);
    const std::uint32_t middle = begin + (end - begin) / 2;
    std::nth_element(order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
                     [&](std::uint32_t a, std::uint32_t b) { return sheared_[a][axis] < sheared_[b][axis]; });
    const auto left = static_cast<std::uint32_t>(nodes_.size());
    nodes_[at].left = left;
    nodes_.resize(nodes_.size() + 2);
    split(points, left, begin, middle);
    split(points, left + 1, middle, end);
  }

  std::vector<std::uint32_t> order_;
  std::vector<Vector3> sheared_;
  std::vector<Node> nodes_;
  bool bounded_ = true;
};

}  // namespace

bool AdvancingFront::inside(const Vector3& x) const { return inside_each(std::span<const Vector3>(&x, 1)).front(); }

std::vector<bool> AdvancingFront::inside_each(std::span<const Vector3> points) const {
  const Vector3& d = kRayOpposite;
  std::vector<std::uint32_t> crossings(points.size(), 0);
  const PointTree tree(points);
  std::vector<std::uint32_t> stack;
  for (const FrontFace& f : faces) {
    if (f.deleted) continue;
    const auto [pa, pb, pc] = triangle(f.corners);
    const Vector3 e1 = pb - pa;
    const Vector3 e2 = pc - pa;
    // Fixed size: the general matrix allocated four times per face.
    const auto inverse = math::dense_matrix::inverse_3x3({e1.x, e2.x, d.x, e1.y, e2.y, d.y, e1.z, e2.z, d.z});
    if (!inverse) continue;
    tree.visit_unless_missed(*inverse, pa, stack, [&](std::uint32_t k) {
      const Vector3 r = points[k] - pa;
      const auto [u, v, t] = math::dense_matrix::multiply_3x3(*inverse, {r.x, r.y, r.z});
      if (u >= 0.0 && v >= 0.0 && u + v <= 1.0 && t > 0.0) ++crossings[k];
    });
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
  // Its rows grown by doubling were copied into fresh pages.
  tree.reserve(live_faces);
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
