#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::mesh::polygon_mesh {

// The polygons of a mesh as a lazy sequence of index slices (see
// PolygonMesh::polygons). Stays valid while the two arrays it views do.
class PolygonRange {
 public:
  class Iterator {
   public:
    using value_type = std::span<const std::uint32_t>;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(std::span<const std::uint32_t> sizes, std::span<const std::uint32_t> vertices)
        : sizes_(sizes), vertices_(vertices) {}

    value_type operator*() const { return vertices_.subspan(offset_, sizes_[polygon_]); }
    Iterator& operator++() {
      offset_ += sizes_[polygon_];
      ++polygon_;
      return *this;
    }
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    // Index of the polygon the iterator stands on.
    std::size_t polygon() const { return polygon_; }

    // The sequence ends after the last polygon or at the first polygon whose
    // run would reach past the end of the vertex list.
    bool operator==(std::default_sentinel_t) const {
      return polygon_ >= sizes_.size() || offset_ + sizes_[polygon_] > vertices_.size();
    }
    bool operator==(const Iterator& o) const { return polygon_ == o.polygon_ && offset_ == o.offset_; }

   private:
    std::span<const std::uint32_t> sizes_;
    std::span<const std::uint32_t> vertices_;
    std::size_t polygon_ = 0;
    std::size_t offset_ = 0;
  };

  PolygonRange(std::span<const std::uint32_t> sizes, std::span<const std::uint32_t> vertices)
      : sizes_(sizes), vertices_(vertices) {}

  Iterator begin() const { return Iterator(sizes_, vertices_); }
  std::default_sentinel_t end() const { return {}; }

 private:
  std::span<const std::uint32_t> sizes_;
  std::span<const std::uint32_t> vertices_;
};

// A polygon surface.
// positions: one Vector3 per vertex.
// polygon_sizes: the corner count of each polygon.
// polygon_vertices: the position indices of all polygons, concatenated in
// polygon order.
struct PolygonMesh {
  std::vector<Vector3> positions;
  std::vector<std::uint32_t> polygon_sizes;
  std::vector<std::uint32_t> polygon_vertices;

  // Each polygon's slice of polygon_vertices, in order; a polygon of size 0
  // yields an empty slice. Ends early at the first polygon that would reach
  // past the end of polygon_vertices.
  PolygonRange polygons() const { return PolygonRange(polygon_sizes, polygon_vertices); }
};

// The fan of a polygon from its first corner: (c0, ck, ck+1) for k = 1 to
// size − 2; nothing for fewer than 3 corners.
std::vector<std::array<std::uint32_t, 3>> fan_triangles(std::span<const std::uint32_t> polygon);

}  // namespace vossic::mesh::polygon_mesh

namespace vossic {
using mesh::polygon_mesh::PolygonMesh;
}
