#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/kernel/containers/containers.hpp"
#include "core/tools/tetrahedralize/kernel/elements.hpp"
#include "core/tools/tetrahedralize/kernel/local_mesh_size/local_mesh_size.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/smallest_corner_rows.hpp"

namespace vossic::tools::tetrahedralize::mesh {

// The working volume mesh of one staged meshing of a closed surface: points
// with their kinds, the bounding surface, the tetrahedra so far, the current
// front and the derived sets the passes query. Point numbers are 1-based
// (`PointIndex`); a number out of range is an internal fault.
//
// Derived sets: the surface faces are rebuilt on read after any change of
// the surface; the boundary edges are built on read when absent and dropped
// by calculate_surfaces_of_node; the point types and the open elements are
// renewed only on request (calculate_surfaces_of_node, find_open_elements,
// update_open_elements), since the passes change types on purpose and the
// front depends on the domain being meshed.
struct Mesh {

  // The bounding surface, its face descriptors and the points whose type is
  // always reset to fixed: changed only through the calls below, so that the
  // sets derived from them can tell when they are out of date.
  const std::vector<SurfaceElement>& surface_elements() const { return surface_elements_; }
  const std::vector<FaceDescriptor>& face_descriptors() const { return face_descriptors_; }
  const std::vector<PointIndex>& locked_points() const { return locked_points_; }
  void reserve_surface_elements(std::size_t count) { surface_elements_.reserve(count); }
  // Replaces the surface element at 0-based position s; the surface faces
  // follow at their next read, the point types at the next
  // calculate_surfaces_of_node.
  void replace_surface_element(std::size_t s, const SurfaceElement& element);
  // Appends a descriptor and returns its 1-based number.
  std::uint32_t add_face_descriptor(const FaceDescriptor& descriptor);
  void set_face_descriptor(std::uint32_t k, const FaceDescriptor& descriptor);
  void lock_point(PointIndex k) { locked_points_.push_back(k); }
  // Removes the first lock of k, if any.
  void unlock_point(PointIndex k);

  // The corner triples of the surface elements, sorted ascending. Every call
  // that changes a surface element's corners marks them out of date, and
  // the read files them again.
  const SmallestCornerRows<3>& surface_faces() const {
    if (surface_faces_stale_) file_surface();
    return surface_faces_;
  }
  // Every edge of the surface and open elements, sorted ascending; built
  // first when absent (which fixes every open-element corner).
  const SmallestCornerRows<2>& boundary_edge_set();
  // Whether the boundary edges stand, or were dropped since the last build.
  bool has_boundary_edges() const { return boundary_edges_.has_value(); }

  // The internal faults for a point or descriptor number out of range.
  [[noreturn]] static void no_point(PointIndex k);
  [[noreturn]] static void no_descriptor(std::uint32_t k);

  // The point with the 1-based number k. Inline: every badness, legality
  // and swap test reads corners through it, so only the fault is out of line.
  const MeshPoint& point(PointIndex k) const {
    if (k == 0 || k > points_.size()) [[unlikely]] no_point(k);
    return points_[k - 1];
  }
  MeshPoint& point(PointIndex k) {
    if (k == 0 || k > points_.size()) [[unlikely]] no_point(k);
    return points_[k - 1];
  }
  const Vector3& position(PointIndex k) const { return point(k).position; }
  // Every point in number order (number k at position k - 1). Points change
  // one at a time through point(k), and are added and dropped only through
  // the calls below.
  const std::vector<MeshPoint>& points() const { return points_; }
  // Appends a free inner point and returns its number.
  PointIndex add_point(const Vector3& position);
  void reserve_points(std::size_t count) { points_.reserve(count); }
  // Drops the last point added, once a trial that added it is given up (no
  // element names it any more).
  void remove_last_point() { points_.pop_back(); }
  // The descriptor with the 1-based number k. Inline: the open-element
  // search reads one per surface element.
  const FaceDescriptor& descriptor(std::uint32_t k) const {
    if (k == 0 || k > face_descriptors_.size()) [[unlikely]] no_descriptor(k);
    return face_descriptors_[k - 1];
  }

  // The tetrahedra so far, deleted ones included, at 0-based positions.
  // An element changes in place through volume_element(e); elements are
  // added only through add_volume_element and removed only by compress.
  const std::vector<VolumeElement>& volume_elements() const { return volume_elements_; }
  VolumeElement& volume_element(std::size_t e) { return volume_elements_[e]; }
  const VolumeElement& volume_element(std::size_t e) const { return volume_elements_[e]; }
  // Appends the element and returns its position.
  ElementIndex add_volume_element(const VolumeElement& element) {
    volume_elements_.push_back(element);
    return static_cast<ElementIndex>(volume_elements_.size() - 1);
  }
  void reserve_volume_elements(std::size_t count) { volume_elements_.reserve(count); }

  // Lowers the corners' types to at most one surface (only when all three
  // corners name points) and appends the element; the surface faces follow
  // at their next read.
  void add_surface_element(const SurfaceElement& element);
  // Builds the boundary edges anew and fixes every open-element corner.
  void build_boundary_edges();
  // Drops the boundary edges, keeping them aside for a rebuild from the same
  // corners.
  void park_boundary_edges();
  // Whether {a, b} is a boundary edge (either order); builds the set first
  // when it is absent.
  bool is_boundary_edge(PointIndex a, PointIndex b);
  // Resets every point's type from the surface elements and locked points
  // (inner, on one, two or more surfaces, fixed), files the surface faces if
  // out of date and drops the boundary edges. Point types are not rebuilt on
  // read: the passes change them on purpose between these resets.
  void calculate_surfaces_of_node();
  // Removes deleted volume elements (the last element fills each gap, so the
  // survivors' order is not kept) and unused points, renumbers, and ends with
  // calculate_surfaces_of_node.
  void compress();
  // Renumbers the points after the first `kept` and reorders the volume
  // elements along a space-filling curve, so that the passes over elements
  // and their corners' rows touch memory that lies together; the first
  // `kept` points keep their numbers.
  void order_spatially(PointIndex kept);
  // Replaces every point number k in the elements and locked points by
  // renumbered[k]; the surface faces follow at their next read.
  void rewrite_point_numbers(const std::vector<PointIndex>& renumbered);
  // The first surface element, in element order, that crosses another one
  // with which it shares no corner position.
  std::optional<std::uint32_t> first_overlapping_element() const;
  // True when two surface elements without a common corner position cross.
  bool boundary_overlaps() const { return first_overlapping_element().has_value(); }
  // True when the open elements form a closed, consistently oriented set.
  bool boundary_is_consistent() const;
  // The wanted element size around each place, once set up; null before.
  const LocalMeshSize* local_mesh_size() const { return local_mesh_size_ ? &*local_mesh_size_ : nullptr; }
  LocalMeshSize* local_mesh_size() { return local_mesh_size_ ? &*local_mesh_size_ : nullptr; }
  // Hands the local mesh size out (the mesh has none after) and back.
  std::optional<LocalMeshSize> take_local_mesh_size() { return std::exchange(local_mesh_size_, std::nullopt); }
  void set_local_mesh_size(std::optional<LocalMeshSize> sizes) { local_mesh_size_ = std::move(sizes); }
  // Makes sure the local mesh size exists and lowers it to the longest edge
  // of every surface element at the element's centroid. False, with no size
  // lowered, when there are surface elements but the octree's root (around
  // every point) lies beyond the single-precision range of its boxes.
  bool calculate_local_mesh_size();

  // The faces of the front: the faces of one domain's elements and surface
  // that no other element of the domain covers, as the last search found
  // them (find_open_elements, update_open_elements) or a caller set them.
  // They depend on the domain asked for, which the mesh does not know, so
  // they are searched on request rather than rebuilt on read.
  const std::vector<OpenElement>& open_elements() const { return open_elements_; }
  void set_open_elements(std::vector<OpenElement> elements) { open_elements_ = std::move(elements); }
  // Rebuilds the open elements of a domain (0: every domain) and then the
  // boundary edges.
  void find_open_elements(std::uint32_t domain);
  // The same, when `open_elements` is the search's result for the mesh
  // before the volume elements from `first_new_element` on were added.
  void update_open_elements(std::uint32_t domain, std::size_t first_new_element);
  // Freezes the elements farther than `sweeps` from the front and fixes the
  // points beyond that reach.
  void free_open_elements_environment(std::uint32_t sweeps);
  // Whether the element is legal against the boundary, from its cache when
  // known; fills the cache. The element need not be stored in the mesh.
  // Inline: the repair and the splits ask every element, nearly always
  // answered from the cache, so only the test is out of line.
  bool is_legal(VolumeElement& element) {
    if (element.legality_known) return !element.illegal;
    return fill_legality(element);
  }
  // The uncached test of the element, kept in its cache.
  bool fill_legality(VolumeElement& element);
  // The uncached legality test on four corners.
  bool tetrahedron_is_legal(const std::array<PointIndex, 4>& corners);

  // Compares the surface faces (unless out of date) and the boundary edges
  // (when present) with sets filed afresh from their sources; a difference
  // is an internal fault naming the stage that left it.
  void check_derived_sets(std::string_view stage) const;

  // The box of all points, from a start of ±1e10 per axis; all zeros when
  // there are no points.
  std::pair<Vector3, Vector3> point_box() const;

 private:
  std::vector<MeshPoint> points_;
  std::vector<VolumeElement> volume_elements_;
  std::vector<OpenElement> open_elements_;
  std::optional<LocalMeshSize> local_mesh_size_;
  std::vector<SurfaceElement> surface_elements_;
  std::vector<FaceDescriptor> face_descriptors_;
  std::vector<PointIndex> locked_points_;
  // Filed from the surface elements on read once a change marks them stale
  // (hence mutable: reading them files them).
  mutable SmallestCornerRows<3> surface_faces_;
  mutable bool surface_faces_stale_ = false;
  // Absent when not built or out of date.
  std::optional<SmallestCornerRows<2>> boundary_edges_;

  // The corners the derived sets were last filed from. Most operators leave
  // the surface and the open elements as they were, so a rebuild from the
  // same corners takes the set filed before instead of filing it again.
  struct CornerSources {
    std::vector<SurfaceElement> surface;
    std::vector<OpenElement> open;
  };
  // The surface elements `surface_faces_` was filed from, with the type of
  // each surface point they give (each point once).
  struct SurfaceSource {
    std::vector<SurfaceElement> elements;
    std::vector<std::pair<PointIndex, PointType>> point_types;
  };
  mutable std::optional<SurfaceSource> surface_source_;
  // Files the surface faces and the surface points' types from the surface
  // elements, unless they are filed from these elements already.
  void file_surface() const;
  // The surface and open corners of the boundary edges, which lie in
  // `boundary_edges_` or, once dropped, in `parked_boundary_edges_`.
  std::optional<CornerSources> boundary_edges_source_;
  std::optional<SmallestCornerRows<2>> parked_boundary_edges_;
  // The edges of the surface elements alone, filed from the surface in
  // `boundary_edges_source_` (the two are set and reset together): the
  // surface stays while the open elements change from one search to the
  // next, so a rebuild unites these with the open elements' few edges
  // instead of sorting every surface edge again.
  std::optional<SmallestCornerRows<2>> surface_edges_;
};

}  // namespace vossic::tools::tetrahedralize::mesh

namespace vossic::tools::tetrahedralize {
using mesh::Mesh;
}
