#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::mesh {
namespace {

// The start of the point box: every real point widens it.
constexpr double kBoxStart = 1e10;

std::array<PointIndex, 2> sorted_edge(PointIndex a, PointIndex b) { return {std::min(a, b), std::max(a, b)}; }

void append_edges(std::vector<std::array<PointIndex, 2>>& edges, const std::array<PointIndex, 3>& corners) {
  for (int i = 0; i < 3; ++i) edges.push_back(sorted_edge(corners[i], corners[(i + 1) % 3]));
}

// Whether two lists hold the same elements, byte for byte: their fields
// fill them without padding, so one compare of the whole lists answers
// (the derived sets are looked up by every operator, over the whole surface).
template <typename Element>
bool same_elements(const std::vector<Element>& a, const std::vector<Element>& b) {
  static_assert(std::has_unique_object_representations_v<Element>);
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(Element)) == 0);
}

}  // namespace

void Mesh::no_point(PointIndex k) { error::fault("the mesh has no point " + std::to_string(k)); }

PointIndex Mesh::add_point(const Vector3& position) {
  points_.push_back({position, PointType::Inner});
  return static_cast<PointIndex>(points_.size());
}

void Mesh::no_descriptor(std::uint32_t k) { error::fault("the mesh has no face descriptor " + std::to_string(k)); }

void Mesh::add_surface_element(const SurfaceElement& element) {
  const bool all_exist = std::all_of(element.corners.begin(), element.corners.end(),
                                     [&](PointIndex k) { return k != 0 && k <= points_.size(); });
  if (all_exist) {
    for (const PointIndex k : element.corners) elements::lower_point_type(points_[k - 1].point_type, PointType::OneSurface);
  }
  surface_elements_.push_back(element);
  surface_faces_stale_ = true;
}

void Mesh::replace_surface_element(std::size_t s, const SurfaceElement& element) {
  if (s >= surface_elements_.size()) error::fault("the mesh has no surface element " + std::to_string(s));
  surface_elements_[s] = element;
  surface_faces_stale_ = true;
}

std::uint32_t Mesh::add_face_descriptor(const FaceDescriptor& descriptor) {
  face_descriptors_.push_back(descriptor);
  return static_cast<std::uint32_t>(face_descriptors_.size());
}

void Mesh::set_face_descriptor(std::uint32_t k, const FaceDescriptor& descriptor) {
  if (k == 0 || k > face_descriptors_.size()) no_descriptor(k);
  face_descriptors_[k - 1] = descriptor;
}

void Mesh::unlock_point(PointIndex k) {
  const auto found = std::find(locked_points_.begin(), locked_points_.end(), k);
  if (found != locked_points_.end()) locked_points_.erase(found);
}

const SmallestCornerRows<2>& Mesh::boundary_edge_set() {
  if (!boundary_edges_) build_boundary_edges();
  return *boundary_edges_;
}

void Mesh::build_boundary_edges() {
  for (const OpenElement& element : open_elements_) {
    for (const PointIndex k : element.corners) point(k).point_type = PointType::Fixed;
  }
  park_boundary_edges();
  // The surface edges were filed from the surface of the last rebuild.
  const bool same_surface = boundary_edges_source_ && same_elements(boundary_edges_source_->surface, surface_elements_);
  if (same_surface && same_elements(boundary_edges_source_->open, open_elements_) && parked_boundary_edges_) {
    boundary_edges_ = std::move(parked_boundary_edges_);
    parked_boundary_edges_.reset();
    return;
  }
  if (!surface_edges_ || !same_surface) {
    std::vector<std::array<PointIndex, 2>> edges;
    edges.reserve(3 * surface_elements_.size());
    for (const SurfaceElement& element : surface_elements_) append_edges(edges, element.corners);
    surface_edges_.emplace(edges);
  }
  if (open_elements_.empty()) {
    boundary_edges_.emplace(*surface_edges_);
  } else {
    // An open element on a surface face brings only surface edges: a
    // domain's first front is its whole surface.
    const SmallestCornerRows<3>& faces = surface_faces();
    std::vector<std::array<PointIndex, 2>> edges;
    edges.reserve(3 * open_elements_.size());
    for (const OpenElement& element : open_elements_) {
      if (faces.contains(sorted_triangle(element.corners))) continue;
      append_edges(edges, element.corners);
    }
    if (edges.empty()) {
      boundary_edges_.emplace(*surface_edges_);
    } else {
      boundary_edges_.emplace(SmallestCornerRows<2>::united(*surface_edges_, SmallestCornerRows<2>(edges)));
    }
  }
  parked_boundary_edges_.reset();
  boundary_edges_source_ = CornerSources{surface_elements_, open_elements_};
}

void Mesh::park_boundary_edges() {
  if (boundary_edges_ && boundary_edges_source_) parked_boundary_edges_ = std::move(boundary_edges_);
  boundary_edges_.reset();
}

bool Mesh::is_boundary_edge(PointIndex a, PointIndex b) {
  if (!boundary_edges_) build_boundary_edges();
  // Boundary edges join boundary points only (their types stay below inner
  // while the set stands): an edge at an inner point needs no lookup.
  if (point(a).point_type == PointType::Inner || point(b).point_type == PointType::Inner) return false;
  return boundary_edges_->contains(sorted_edge(a, b));
}

void Mesh::file_surface() const {
  // The surface faces and the surface points' types follow from the surface
  // elements alone, which most operators leave as they were.
  if (!surface_source_ || !same_elements(surface_source_->elements, surface_elements_)) {
    // The distinct descriptors at each point, up to the three that make it
    // fixed: flat per point.
    constexpr std::size_t kFixedCount = 3;
    std::vector<std::array<std::uint32_t, kFixedCount>> descriptors(points_.size());
    std::vector<std::uint8_t> counts(points_.size(), 0);
    for (const SurfaceElement& element : surface_elements_) {
      for (const PointIndex k : element.corners) {
        point(k);  // a number out of range is an internal fault
        std::uint8_t& count = counts[k - 1];
        const auto& seen = descriptors[k - 1];
        if (count < kFixedCount &&
            std::find(seen.begin(), seen.begin() + count, element.descriptor) == seen.begin() + count) {
          descriptors[k - 1][count++] = element.descriptor;
        }
      }
    }
    std::vector<std::array<PointIndex, 3>> faces;
    faces.reserve(surface_elements_.size());
    std::vector<std::pair<PointIndex, PointType>> types;
    for (const SurfaceElement& element : surface_elements_) {
      std::array<PointIndex, 3> key = element.corners;
      std::sort(key.begin(), key.end());
      faces.push_back(key);
      for (const PointIndex k : element.corners) {
        std::uint8_t& count = counts[k - 1];
        if (count == 0) continue;  // listed already
        types.emplace_back(k, count == 1 ? PointType::OneSurface : count == 2 ? PointType::TwoSurfaces : PointType::Fixed);
        count = 0;
      }
    }
    surface_faces_ = SmallestCornerRows<3>(faces);
    surface_source_ = SurfaceSource{surface_elements_, std::move(types)};
  }
  surface_faces_stale_ = false;
}

void Mesh::calculate_surfaces_of_node() {
  park_boundary_edges();
  file_surface();
  for (MeshPoint& p : points_) p.point_type = PointType::Inner;
  for (const auto& [k, type] : surface_source_->point_types) point(k).point_type = type;
  for (const PointIndex k : locked_points_) point(k).point_type = PointType::Fixed;
}

std::pair<Vector3, Vector3> Mesh::point_box() const {
  // Emptiness is decided by the point count: a mesh whose points all lie far
  // out still gets its own box.
  if (points_.empty()) return {Vector3{}, Vector3{}};
  Vector3 lower{kBoxStart, kBoxStart, kBoxStart};
  Vector3 upper{-kBoxStart, -kBoxStart, -kBoxStart};
  for (const MeshPoint& p : points_) {
    for (int axis = 0; axis < 3; ++axis) {
      lower[axis] = std::min(lower[axis], p.position[axis]);
      upper[axis] = std::max(upper[axis], p.position[axis]);
    }
  }
  return {lower, upper};
}

}  // namespace vossic::tools::tetrahedralize::mesh
