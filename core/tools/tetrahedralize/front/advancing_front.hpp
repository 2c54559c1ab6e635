#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/front/front_records.hpp"
#include "core/tools/tetrahedralize/front/geometric_search.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/axis_aligned_bounding_box_search_tree.hpp"
#include "core/tools/tetrahedralize/kernel/local_mesh_size/local_mesh_size.hpp"

namespace vossic::tools::tetrahedralize::advancing_front {

// The meshing front of one domain: front points standing for mesh points and
// oriented front faces, with the bookkeeping the front passes read at once
// (live faces per point, groups, front numbers, enclosed volume, free point
// slots), a box tree of the faces for side tests and a face grid. Point and
// face numbers are 1-based; a number out of range is an internal fault.
// Deleted faces keep their number and stay in the tree; the grid drops them.

class AdvancingFront : public local_mesh_size::BoundaryFront {
 public:
  std::vector<FrontPoint> points;
  // Per point, its position again and its wanted size (kept by add_point).
  std::vector<PointPlace> places;
  std::vector<FrontFace> faces;
  // Point numbers whose slot is free; the next added point takes the top.
  std::vector<std::uint32_t> free_points;
  GeometricSearch search;
  // Scratch of renumber_locally, one entry per front point (0: none).
  std::vector<std::uint32_t> local_numbers;
  // Scratch of the pass's regrouping, one entry per front point and 0.
  std::vector<std::uint32_t> group_roots;
  // Scratch of the regrouping: per face slot its number once the deleted
  // faces are dropped (0 for a deleted one).
  std::vector<std::uint32_t> face_renumbering;
  // Scratch of the regrouping: the volume per group number (0 between uses).
  std::vector<double> group_volumes;
  // Whether every point that is no corner of a face and not in
  // `fresh_points` has its own number as group (true after a regrouping
  // that did not merge all groups into one); the points added since.
  bool groups_settled = false;
  std::vector<std::uint32_t> fresh_points;
  // Scratch of the star-shaped hole fill: a flag per front point (all 0
  // between fills), the flagged points, the hole's faces, and a stamp per
  // face that marks it gathered by the current fill.
  std::vector<std::uint8_t> hole_flags;
  std::vector<std::uint32_t> hole_points;
  std::vector<std::uint32_t> hole_faces;
  std::vector<std::uint32_t> hole_stamps;
  std::uint32_t hole_stamp = 0;
  // Chains of the faces at each point, deleted ones included: per point
  // slot the last face added at it, per face slot and corner the face
  // added before it at that corner (0 ends a chain; a repeated corner is
  // chained at its first place only).
  std::vector<std::uint32_t> last_face_at;
  std::vector<std::array<std::uint32_t, 3>> earlier_face_at;
  // Per face slot, its corner box and centroid, read by the near-face
  // queries of the front passes instead of the corners: a live face's
  // corners never move. Kept by add_face, rebuilt by drop_deleted_faces.
  std::vector<FaceExtent> face_extents;
  // Per face slot, its share of the enclosed volume as add_face summed it:
  // the regrouping sums it again per group at every refill.
  std::vector<double> face_volume_terms;
  // Enlarged face boxes keyed by face number, built by create_trees.
  std::optional<AxisAlignedBoundingBoxSearchTree> face_tree;
  std::uint32_t live_faces = 0;
  // The volume the live faces enclose, kept by add_face and delete_face.
  double volume = 0.0;
  // Where the pass's next onward search for a base face starts.
  std::uint32_t onward = 0;
  // Base-face choices left before the pass regroups the front.
  std::int32_t countdown = -1;
  // The key of the last base face.
  std::int32_t last_minimum = -1;
  // While true, new faces enter the grid once it is built.
  bool grid_allowed = true;
  bool grid_built = false;

  // Room for that many points and faces: the rows of a front loaded from a
  // mesh are otherwise copied at every doubling.
  void reserve(std::size_t point_count, std::size_t face_count);
  // Adds a point (face count 0, front number 1000, group 0), reusing the
  // most recently freed slot first; returns its number.
  std::uint32_t add_point(const Vector3& position, PointIndex point);
  // Appends a face on three front points and returns its number; updates
  // counts, volume, groups, front numbers and, once built, the grid.
  std::uint32_t add_face(const std::array<std::uint32_t, 3>& corners);
  // Deletes a live face; a corner that loses its last face frees its slot.
  void delete_face(std::uint32_t face);
  // Drops the deleted faces (the live ones are renumbered in order) and
  // rebuilds the face chains and extents.
  void drop_deleted_faces();
  // Calls visit(f) for every face f at the point since the faces were last
  // renumbered, deleted ones included, latest first.
  template <typename Visit>
  void for_each_face_at(std::uint32_t point, Visit&& visit) const {
    for (std::uint32_t f = last_face_at[point - 1]; f != 0;) {
      visit(f);
      const auto& corners = faces[f - 1].corners;
      const int k = corners[0] == point ? 0 : (corners[1] == point ? 1 : 2);
      f = earlier_face_at[f - 1][k];
    }
  }

  // Inline: the pass reads points and faces in its innermost loops; the
  // fault for a missing number stays out of line.
  const FrontPoint& point(std::uint32_t number) const {
    if (number == 0 || number > points.size()) missing_point(number);
    return points[number - 1];
  }
  FrontPoint& point(std::uint32_t number) {
    if (number == 0 || number > points.size()) missing_point(number);
    return points[number - 1];
  }
  const FrontFace& face(std::uint32_t number) const {
    if (number == 0 || number > faces.size()) missing_face(number);
    return faces[number - 1];
  }
  const FaceExtent& extent(std::uint32_t number) const {
    if (number == 0 || number > face_extents.size()) missing_face(number);
    return face_extents[number - 1];
  }
  // The three corner positions in corner order.
  std::array<Vector3, 3> triangle(const std::array<std::uint32_t, 3>& corners) const {
    return {position(corners[0]), position(corners[1]), position(corners[2])};
  }
  const Vector3& position(std::uint32_t number) const {
    return place(number).position;
  }
  PointPlace& place(std::uint32_t number) {
    if (number == 0 || number > places.size()) missing_point(number);
    return places[number - 1];
  }
  const PointPlace& place(std::uint32_t number) const {
    if (number == 0 || number > places.size()) missing_point(number);
    return places[number - 1];
  }
  // The per-axis minimum and maximum of the face's corner positions.
  std::pair<Vector3, Vector3> face_axis_aligned_bounding_box(std::uint32_t face) const override;
  // Every face, deleted or not, takes part in classification.
  std::uint32_t face_count() const override { return static_cast<std::uint32_t>(faces.size()); }

  // Whether the point lies inside the live faces: the parity of the faces a
  // fixed, irregular ray from it meets (a degenerate face never counts).
  bool inside(const Vector3& x) const;
  // The same answer for each point, each face's ray system solved once for
  // all of them.
  std::vector<bool> inside_each(std::span<const Vector3> points) const;
  // Whether the segment crosses the live candidate faces (all faces near
  // the segment through the face tree when no list is given) an even number
  // of times. Without a list the face tree must exist.
  bool same_side(const Vector3& a, const Vector3& b,
                 std::optional<std::span<const std::uint32_t>> candidates) const override;
  // Builds the face tree over the present faces (none without points).
  void create_trees();

  // Splits the candidates, keeping their order, into the faces near the
  // sphere (the base face and those whose centroid lies in it) and the rest.
  std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> locals(std::span<const std::uint32_t> candidates,
                                                                         std::uint32_t base, const Vector3& centre,
                                                                         double radius_squared) const;
  // The local numbers of three front points, numbering each point at its
  // first appearance: its front number goes to local_points[count++], which
  // must have room for three more. The entries of `local_numbers` are 0
  // between uses: the caller zeroes those of the points it numbered
  // afterwards, fewer than the corners it passed.
  // Inline and without appending to a vector: the pass renumbers every face
  // near each base face.
  std::array<std::uint32_t, 3> renumber_locally(const std::array<std::uint32_t, 3>& corners,
                                                std::span<std::uint32_t> local_points, std::uint32_t& count) {
    if (local_points.size() < std::size_t{count} + 3) no_room_for_local_points(count);
    // 0 wraps past every count.
    for (const std::uint32_t g : corners) {
      if (std::size_t{g} - 1 >= local_numbers.size()) missing_local_number(g);
    }
    return renumber_face_locally(corners, local_points.data(), count);
  }
  // renumber_locally without its checks, for the corners of a face of this
  // front (add_face checked them, and point numbers are never given up)
  // once `local_numbers` covers every point, with room for three more at
  // local_points[count]: the pass renumbers every face near each base face
  // and sizes both once per base face.
  std::array<std::uint32_t, 3> renumber_face_locally(const std::array<std::uint32_t, 3>& corners,
                                                     std::uint32_t* local_points, std::uint32_t& count) {
    std::array<std::uint32_t, 3> numbers{};
    std::uint32_t* const local_of = local_numbers.data();
    for (int i = 0; i < 3; ++i) {
      const std::uint32_t g = corners[i];
      std::uint32_t& local = local_of[g - 1];
      // Without a branch: whether a corner was met before changes from one
      // corner to the next and mispredicts. A point met again leaves its
      // slot to the next new point.
      const std::uint32_t fresh = local == 0 ? 1 : 0;
      local_points[count] = g;
      count += fresh;
      local |= count & (0U - fresh);
      numbers[i] = local;
    }
    return numbers;
  }

  // The face's share of the enclosed volume.
  double volume_term(const std::array<std::uint32_t, 3>& corners) const;

 private:
  [[noreturn]] static void missing_point(std::uint32_t number);
  [[noreturn]] static void missing_face(std::uint32_t number);
  [[noreturn]] static void missing_local_number(std::uint32_t number);
  [[noreturn]] static void no_room_for_local_points(std::uint32_t count);
  // Puts the last face (of this number) at the head of its corners' chains.
  void chain_face(std::uint32_t number);
  // The extent of the face of this number from its corners.
  FaceExtent extent_of(std::uint32_t number) const;
};

}  // namespace vossic::tools::tetrahedralize::advancing_front

namespace vossic::tools::tetrahedralize {
using advancing_front::AdvancingFront;
using advancing_front::FaceExtent;
using advancing_front::FrontFace;
using advancing_front::FrontPoint;
using advancing_front::PointPlace;
}  // namespace vossic::tools::tetrahedralize
