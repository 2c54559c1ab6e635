#include <vector>

#include "core/tools/autocage/cage_growth.hpp"

namespace vossic::tools::autocage {
namespace {

// The largest swing of an existing apex that still counts as a small repair.
constexpr double kMaxApexSwingDegrees = 30.0;

}  // namespace

bool CageGrowth::move_vertex(std::size_t v, const Vector3& target, bool checked) {
  const Vector3 before = position(v);
  front.relocate(v, target);
  const std::vector<std::size_t> faces = front.vertices[v].faces;
  if (faces.empty()) return true;
  std::vector<Vector3> corners;
  corners.reserve(faces.size() * 3);
  for (std::size_t f : faces) {
    const Triangle t = front.face_corners(f);
    corners.insert(corners.end(), t.begin(), t.end());
  }
  gather_gap_candidates(box_of(corners));
  if (!checked) return true;

  // Whether the moved vertex fell into the circumsphere of a face that faces
  // it; the same for every face of v, so asked once, when first needed.
  std::optional<bool> in_sphere;
  const auto sphere_holds_vertex = [&] {
    if (!in_sphere) {
      const Vector3 pv = position(v);
      const Vector3 mean_normal = front.vertices[v].pseudo_normal;
      in_sphere = !front.live_faces.empty() && front.any_circumsphere_holds(pv, [&](std::size_t h) {
        const FrontFace& face = front.faces[h];
        const bool touches = face.corners[0] == v || face.corners[1] == v || face.corners[2] == v;
        return !touches && face.normal.dot(mean_normal) >= kFacingLimit;
      });
    }
    return *in_sphere;
  };
  for (std::size_t g : faces) {
    const Triangle t = front.face_corners(g);
    const FrontFace& face = front.faces[g];
    if (violates_gap(t) || self_intersects(t, {face.corners[0], face.corners[1], face.corners[2]}) ||
        sphere_holds_vertex()) {
      front.relocate(v, before);
      return false;
    }
  }
  return true;
}

bool CageGrowth::apex_check(std::size_t a, std::size_t b, std::size_t c, int mode) {
  const Vector3 pa = position(a), pb = position(b), pc = position(c);
  if (mode == 0) {
    if (self_intersects({pa, pb, pc}, {a, b, c})) return false;
  } else if (!validate(b, a, {pc, c}, mode == 1)) {
    return false;
  }
  if (!violates_gap({pb, pa, pc})) return true;
  // Swing c about the edge from where it is, outwards, until the triangle
  // keeps the gap; a small swing repairs the corner.
  const HingeResult h = hinge(pb, pa, pc, true, nullptr);
  if (!h.hinged) return false;
  if (self_intersects({pa, pb, h.apex}, {a, b, std::nullopt})) return false;
  if (h.angle > kMaxApexSwingDegrees) return false;
  return move_vertex(c, h.apex, true);
}

}  // namespace vossic::tools::autocage
