/*
 * Keeps the point and face records of a meshing front in step as faces come and go. The arrays of
 * a kind run parallel, so they must grow and shrink together. Deleting a face takes it out of the
 * counts, the volume and the grid, but its record, extent and chain entries last until
 * drop_deleted_faces closes the gaps. That call renumbers faces without touching the grid or the
 * face tree, so face numbers held there or by a caller no longer match.
 */
#include "core/tools/tetrahedralize/front/advancing_front.hpp"

#include <algorithm>
#include <string>

#include "core/error/internal_fault.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"

namespace vossic::tools::tetrahedralize::advancing_front {

void AdvancingFront::missing_point(std::uint32_t number) {
  error::fault("the front has no point " + std::to_string(number));
}

void AdvancingFront::missing_face(std::uint32_t number) {
  error::fault("the front has no face " + std::to_string(number));
}

void AdvancingFront::reserve(std::size_t point_count, std::size_t face_count) {
  points.reserve(point_count);
  places.reserve(point_count);
  last_face_at.reserve(point_count);
  faces.reserve(face_count);
  earlier_face_at.reserve(face_count);
  face_extents.reserve(face_count);
  face_volume_terms.reserve(face_count);
}

std::uint32_t AdvancingFront::add_point(const Vector3& position, PointIndex mesh_point) {
  const FrontPoint fresh{position, mesh_point, 0, kUnreachedFrontNumber, 0};
  std::uint32_t number = 0;
  if (!free_points.empty()) {
    number = free_points.back();
    free_points.pop_back();
    point(number) = fresh;
    places[number - 1] = {position};
    // A freed point's faces are all deleted; the new point starts none.
    last_face_at[number - 1] = 0;
  } else {
    points.push_back(fresh);
    places.push_back({position});
    last_face_at.push_back(0);
    number = static_cast<std::uint32_t>(points.size());
  }
  // Its group 0 is set at the next regrouping.
  if (groups_settled) fresh_points.push_back(number);
  return number;
}

void AdvancingFront::drop_deleted_faces() {
  // Only the corners of the faces chained so far head a chain: zeroing
  // theirs costs the faces, not every point of the domain.
  for (const FrontFace& face : faces) {
    for (const std::uint32_t c : face.corners) last_face_at[c - 1] = 0;
  }
  // A live face's extent moves with it: its corners have not moved.
  std::size_t kept = 0;
  // kept never passes f, so records move down without overwriting unread ones. With face 2 of
  // three deleted, face 3 becomes face 2.
  for (std::size_t f = 0; f < faces.size(); ++f) {
    if (faces[f].deleted) continue;
    faces[kept] = faces[f];
    face_extents[kept] = face_extents[f];
    face_volume_terms[kept] = face_volume_terms[f];
    ++kept;
  }
  faces.resize(kept);
  face_extents.resize(kept);
  face_volume_terms.resize(kept);
  earlier_face_at.clear();
  // chain_face appends to earlier_face_at, so it must run once per face in ascending order for the
  // entries to line up with faces.
  for (std::size_t f = 0; f < faces.size(); ++f) chain_face(static_cast<std::uint32_t>(f + 1));
}

FaceExtent AdvancingFront::extent_of(std::uint32_t number) const {
  const std::array<Vector3, 3> corners = triangle(face(number).corners);
  const AxisAlignedBoundingBox box = AxisAlignedBoundingBox::of_points(corners);
  const auto [a, b, c] = corners;
  return {box.minimum, box.maximum, (a + b + c) * 0.3333333333333333};
}

void AdvancingFront::chain_face(std::uint32_t number) {
  const auto& corners = faces[number - 1].corners;
  std::array<std::uint32_t, 3> earlier{};
  for (int k = 0; k < 3; ++k) {
    const std::uint32_t c = corners[k];
    if ((k > 0 && corners[0] == c) || (k > 1 && corners[1] == c)) continue;
    earlier[k] = last_face_at[c - 1];
    last_face_at[c - 1] = number;
  }
  earlier_face_at.push_back(earlier);
}

// By the divergence theorem a face adds its mean x times the x part of its area vector: a third of
// the x sum times half the cross product, hence 1/6. For the tetrahedron on the origin and the
// three unit points, only the slanted face counts: 1 * 1 / 6, the full volume. Swapping two
// corners flips the sign.
double AdvancingFront::volume_term(const std::array<std::uint32_t, 3>& corners) const {
  const auto [pa, pb, pc] = triangle(corners);
  const Vector3 e1 = pb - pa;
  const Vector3 e2 = pc - pa;
  return (e1.y * e2.z - e1.z * e2.y) * (pa.x + pb.x + pc.x) * 0.16666666666666666;
}

std::uint32_t AdvancingFront::add_face(const std::array<std::uint32_t, 3>& corners) {
  // Computed first, as its lookups fault on a missing corner before any count has changed.
  const double term = volume_term(corners);
  ++live_faces;
  for (const std::uint32_t c : corners) ++point(c).face_count;
  volume += term;
  // The face joins the group of its last grouped corner, and so do all three.
  const auto& [a, b, c] = corners;
  // Groups 4, 0, 7 give 7: the first corner moves over from 4, while other points of group 4 stay
  // there. With no grouped corner the group is 0.
  const std::uint32_t group = point(c).group != 0 ? point(c).group : (point(b).group != 0 ? point(b).group : point(a).group);
  for (const std::uint32_t k : corners) point(k).group = group;
  // One step beyond the lowest corner, and numbers only ever drop: 0, 2, 1000 give a reach of 1
  // and become 0, 1, 1.
  const std::uint32_t reach =
      1 + std::min({point(a).front_number, point(b).front_number, point(c).front_number});
  for (const std::uint32_t k : corners) point(k).front_number = std::min(point(k).front_number, reach);
  faces.push_back({corners, 1, group, false});
  const auto number = static_cast<std::uint32_t>(faces.size());
  chain_face(number);
  face_extents.push_back(extent_of(number));
  face_volume_terms.push_back(term);
  if (grid_allowed && grid_built) search.add_face(face_extents.back().lower, face_extents.back().upper, corners, number, group);
  return number;
}

void AdvancingFront::delete_face(std::uint32_t number) {
  const std::array<std::uint32_t, 3> corners = face(number).corners;
  if (grid_allowed && grid_built) search.remove_face(extent(number).lower, extent(number).upper, number, face(number).group);
  --live_faces;
  for (const std::uint32_t c : corners) {
    std::int32_t& count = point(c).face_count;
    --count;
    // Here -1 marks a freed slot, while 0 is a new point that has had no face yet. A corner shared
    // with a replacement face needs that face added first, or its slot is freed while still in
    // use.
    if (count == 0) count = -1;
    if (count < 0) free_points.push_back(c);
  }
  volume -= face_volume_terms[number - 1];
  FrontFace& deleted = faces[number - 1];
  deleted.deleted = true;
  deleted.face_class = kDeletedFaceClass;
}

std::pair<Vector3, Vector3> AdvancingFront::face_axis_aligned_bounding_box(std::uint32_t number) const {
  // Kept with the face: its corners do not move.
  const FaceExtent& kept = extent(number);
  return {kept.lower, kept.upper};
}

}  // namespace vossic::tools::tetrahedralize::advancing_front
