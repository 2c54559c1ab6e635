/*
 * Carries an inside or outside verdict from the root of the octree down to its boxes. The root is
 * judged against a point outside the front; a box below it copies its parent's verdict, or, under
 * a cut parent, flips it when the segment between the two centres crosses the front an odd number
 * of times. The `cut` marks are read here and not set, so they must be up to date before
 * find_inner_boxes runs. The point lists then read the finished flags.
 */
#include <algorithm>
#include <array>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/kernel/local_mesh_size/local_mesh_size.hpp"

// Classification of the size octree's boxes against a closed front: a box is
// inner when its centre lies inside the front and no face meets it.
namespace vossic::tools::tetrahedralize::local_mesh_size {
namespace {

Vector3 corner(const GradingBox& box, double sign) {
  const double half = box.half_side;
  return box.centre_position() + Vector3{half, half, half} * sign;
}

}  // namespace

void LocalMeshSize::find_inner_boxes(const BoundaryFront& front, std::uint32_t first) {
  error::ensure(!boxes.empty(), "the local mesh size has no root box");
  if (boxes.size() <= first) return;
  // The descent starts at the root's children, so for the root this reset is the only write to
  // `inner`.
  for (std::size_t box = first; box < boxes.size(); ++box) boxes[box].inner = false;
  if (first == 0) {
    // The root's far corner lies outside the front.
    GradingBox& root = boxes[0];
    root.centre_inside = !front.same_side(root.centre_position(), corner(root, 1.0), std::nullopt);
  }
  std::vector<FaceBox> faces;
  const std::uint32_t face_count = front.face_count();
  faces.reserve(face_count);
  DepthRows rows(1);
  rows[0].reserve(face_count);
  for (std::uint32_t face = 1; face <= face_count; ++face) {
    const auto [lower, upper] = front.face_axis_aligned_bounding_box(face);
    // Rows hold positions in `faces`, not face numbers: position 0 is face 1.
    rows[0].push_back(static_cast<std::uint32_t>(faces.size()));
    faces.push_back({face, lower, upper});
  }
  std::vector<std::uint32_t> segment_faces;
  // Older boxes on the way to new ones must still be walked: if box 9 is new under box 3, then 0,
  // 3 and 9 all lead.
  const std::vector<bool> leads = leading_to(first);
  const auto children = boxes[0].children;
  for (const std::uint32_t child : children) {
    if (child != 0 && leads[child]) classify(child, 0, 0, faces, rows, segment_faces, front, first, leads);
  }
}

void LocalMeshSize::classify(std::uint32_t box, std::uint32_t parent, std::size_t depth, std::span<const FaceBox> faces,
                             DepthRows& rows, std::vector<std::uint32_t>& segment_faces, const BoundaryFront& front,
                             std::uint32_t first, const std::vector<bool>& leads) {
  box_at(box);
  box_at(parent);
  const GradingBox& p = boxes[parent];
  GradingBox& b = boxes[box];
  if (box < first) {
    // Classified before, against the same front.
  } else if (p.cut) {
    // Only a cut parent's faces can part the centres; the side test counts
    // the crossings of those whose box meets the segment's.
    const Vector3 centre = b.centre_position();
    const Vector3 parent_centre = p.centre_position();
    const Vector3 lower{std::min(centre.x, parent_centre.x), std::min(centre.y, parent_centre.y),
                        std::min(centre.z, parent_centre.z)};
    const Vector3 upper{std::max(centre.x, parent_centre.x), std::max(centre.y, parent_centre.y),
                        std::max(centre.z, parent_centre.z)};
    segment_faces.clear();
    for (const std::uint32_t k : rows[depth]) {
      const FaceBox& f = faces[k];
      if (lower.x <= f.upper.x && f.lower.x <= upper.x && lower.y <= f.upper.y && f.lower.y <= upper.y &&
          lower.z <= f.upper.z && f.lower.z <= upper.z) {
        segment_faces.push_back(f.face);
      }
    }
    // Both centres lie in the parent's cube, so the faces in its row include every one the segment
    // can cross. With no candidates the answer is true and the parent's verdict is copied.
    const bool same = front.same_side(centre, parent_centre, std::span<const std::uint32_t>(segment_faces));
    b.centre_inside = same ? p.centre_inside : !p.centre_inside;
    b.inner = b.centre_inside && !b.cut;
  } else {
    // No face meets an uncut parent, so none meets this box inside it, and both flags carry over
    // without a test.
    b.centre_inside = p.centre_inside;
    b.inner = p.inner;
  }
  const auto children = b.children;
  if (std::none_of(children.begin(), children.end(), [&](std::uint32_t child) { return child != 0 && leads[child]; })) {
    return;
  }
  if (rows.size() <= depth + 1) rows.emplace_back();
  // The rows may move as deeper ones are added: index them afresh.
  std::vector<std::uint32_t>& near_box = rows[depth + 1];
  // A sibling handled earlier may have left its faces in this row; its subtree is finished, so the
  // row can be reused.
  near_box.clear();
  const GradingBox::Bounds bounds = b.bounds();
  for (const std::uint32_t k : rows[depth]) {
    if (bounds.meet(faces[k].lower, faces[k].upper)) near_box.push_back(k);
  }
  for (const std::uint32_t child : children) {
    if (child != 0 && leads[child]) classify(child, box, depth + 1, faces, rows, segment_faces, front, first, leads);
  }
}

std::vector<Vector3> LocalMeshSize::inner_points() const {
  std::vector<Vector3> points;
  // Parents count as well as leaves: an inner box with two childless children gives three points.
  for (const GradingBox& box : boxes) {
    if (box.inner) points.push_back(box.centre_position());
  }
  return points;
}

std::vector<Vector3> LocalMeshSize::outer_points() const {
  std::vector<Vector3> points;
  for (const GradingBox& box : boxes) {
    // Cut boxes are in neither list, even when their centre lies outside the front.
    if (!box.inner && !box.cut) points.push_back(box.centre_position());
  }
  return points;
}

}  // namespace vossic::tools::tetrahedralize::local_mesh_size
