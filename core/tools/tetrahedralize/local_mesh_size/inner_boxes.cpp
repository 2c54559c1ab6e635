/*
 * Walks the octree from the root down, settling whether each box's centre lies inside the front,
 * and marks the uncut boxes inside it as inner. Only the root's centre is tested without a list of
 * nearby faces; a box under a cut parent keeps or flips the parent's answer. The cut flags must be
 * set beforehand, and the point lists read the marks left here.
 */
#include <array>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/tools/tetrahedralize/local_mesh_size.hpp"

// Classification of the size octree's boxes against a closed front: a box is
// inner when its centre lies inside the front and no face meets it.
namespace vossic::tools::tetrahedralize::local_mesh_size {
namespace {

Vector3 corner(const GradingBox& box, double sign) {
  const double half = box.half_side;
  return box.centre_position() + Vector3{half, half, half} * sign;
}

}  // namespace

void LocalMeshSize::find_inner_boxes(const BoundaryFront& front) {
  error::ensure(!boxes.empty(), "the local mesh size has no root box");
  for (GradingBox& box : boxes) box.inner = false;
  // The root's far corner lies outside the front.
  GradingBox& root = boxes[0];
  root.centre_inside = !front.same_side(root.centre_position(), corner(root, 1.0), std::nullopt);
  std::vector<FaceBox> faces;
  const std::uint32_t face_count = front.face_count();
  faces.reserve(face_count);
  for (std::uint32_t face = 1; face <= face_count; ++face) {
    const auto [lower, upper] = front.face_axis_aligned_bounding_box(face);
    faces.push_back({face, lower, upper});
  }
  const auto children = boxes[0].children;
  for (const std::optional<std::uint32_t>& child : children) {
    if (child) classify(*child, 0, faces, front);
  }
}

// The parent's centre_inside and inner must be final before this runs, as both may be inherited.
// The faces given are those that meet the parent's box, or the entire front for the root's
// children.
void LocalMeshSize::classify(std::uint32_t box, std::uint32_t parent, std::span<const FaceBox> faces,
                             const BoundaryFront& front) {
  box_at(box);
  box_at(parent);
  const Vector3 centre = boxes[box].centre_position();
  const Vector3 parent_centre = boxes[parent].centre_position();
  const std::array<Vector3, 2> segment{centre, parent_centre};
  const AxisAlignedBoundingBox segment_box = AxisAlignedBoundingBox::of_points(segment);
  std::vector<FaceBox> near_box;
  std::vector<std::uint32_t> near_segment;
  // The first list goes down to the children, the second serves the side test below.
  for (const FaceBox& face : faces) {
    if (boxes[box].meets(face.lower, face.upper)) near_box.push_back(face);
    if (segment_box.overlaps({face.lower, face.upper})) near_segment.push_back(face.face);
  }
  const GradingBox& p = boxes[parent];
  GradingBox& b = boxes[box];
  if (p.cut) {
    const bool same = front.same_side(centre, parent_centre, std::span<const std::uint32_t>(near_segment));
    // For example, with the parent's centre inside and one face between the two centres, same is
    // false and this centre is outside.
    b.centre_inside = same ? p.centre_inside : !p.centre_inside;
    b.inner = b.centre_inside && !b.cut;
  } else {
    // No face meets an uncut parent, so none can separate the centres and no test is needed.
    b.centre_inside = p.centre_inside;
    b.inner = p.inner;
  }
  const auto children = b.children;
  for (const std::optional<std::uint32_t>& child : children) {
    if (child) classify(*child, box, near_box, front);
  }
}

std::vector<Vector3> LocalMeshSize::inner_points() const {
  std::vector<Vector3> points;
  for (const GradingBox& box : boxes) {
    if (box.inner) points.push_back(box.centre_position());
  }
  return points;
}

// Not the complement of inner_points: a cut box is left out even when its centre lies outside.
std::vector<Vector3> LocalMeshSize::outer_points() const {
  std::vector<Vector3> points;
  for (const GradingBox& box : boxes) {
    if (!box.inner && !box.cut) points.push_back(box.centre_position());
  }
  return points;
}

}  // namespace vossic::tools::tetrahedralize::local_mesh_size
