/*
 * Builds a regular block of tetrahedra and a collider over it, so that tests can query a surface
 * of known shape. The constructor does all the work, from nodes through tetrahedra and elements to
 * the collider, and the methods only read the result. `surface` holds the address of this object's
 * own collider, so the span from colliders() is good only while the Slab stays in place.
 */
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/collision/collider.hpp"
#include "core/element/element.hpp"
#include "core/geometry/tetrahedron.hpp"
#include "core/island/island.hpp"
#include "core/mesh/face_neighbours.hpp"
#include "core/node/nodes.hpp"

namespace vossic::collision::slab_fixture {

// A slab of nx × ny × nz unit cells from the origin, six tetrahedra per cell
// around its main diagonal, with its face neighbours, and one island holding
// all of it.
struct Slab {
  Nodes nodes;
  std::vector<element::Element> elements;
  Collider collider;
  const Collider* surface = nullptr;

  Slab(int nx, int ny, int nz) {
    // Numbers the nodes with x fastest, then y, then z, which must match the push order of the
    // loops below. In a 3 × 2 × 3 slab, (1, 1, 1) is node (1·3 + 1)·4 + 1 = 17.
    const auto at = [&](int i, int j, int k) { return static_cast<std::uint32_t>((k * (ny + 1) + j) * (nx + 1) + i); };
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i) nodes.push({double(i), double(j), double(k)});
    std::vector<std::array<std::uint32_t, 4>> tetrahedra;
    // Each row is an order in which to step along the axes from a cell's low corner to its
    // opposite one. {1, 0, 2} in the first cell visits (0,0,0), (0,1,0), (1,1,0), (1,1,1).
    static constexpr int permutations[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int k = 0; k < nz; ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = 0; i < nx; ++i)
          for (const auto& p : permutations) {
            int c[3] = {i, j, k};
            std::array<std::uint32_t, 4> t{at(i, j, k), 0, 0, 0};
            for (int s = 0; s < 3; ++s) {
              ++c[p[s]];
              t[s + 1] = at(c[0], c[1], c[2]);
            }
            const Tetrahedron shape{{nodes.positions[t[0]], nodes.positions[t[1]], nodes.positions[t[2]],
                                     nodes.positions[t[3]]}};
            // Swapping two corners flips the sign, so no element keeps a positive orientation
            // value. This must precede the neighbour search, which works on the final corner
            // order.
            if (shape.orientation_value() > 0.0) std::swap(t[2], t[3]);
            tetrahedra.push_back(t);
          }
    const auto neighbours = mesh::face_neighbours::face_neighbours(tetrahedra);
    island::Island island;
    island.id = 7;
    for (std::size_t t = 0; t < tetrahedra.size(); ++t) {
      element::Element e;
      for (int c = 0; c < 4; ++c) e.nodes[c] = NodeIndex{tetrahedra[t][c]};
      e.face_neighbours = (*neighbours)[t];
      elements.push_back(e);
      island.tetrahedra.push_back(TetrahedronIndex{static_cast<std::uint32_t>(t)});
    }
    collider = Collider::build(island, false, false, 0, 0, nodes, elements);
    surface = &collider;
  }

  std::span<const Collider* const> colliders() const { return {&surface, 1}; }

  Tetrahedron tetrahedron(std::size_t t) const { return Tetrahedron{nodes.corner_positions(elements[t].nodes)}; }

  // The first element that holds the point strictly inside.
  std::size_t holding(const Vector3& p) const {
    for (std::size_t t = 0; t < elements.size(); ++t) {
      const auto w = tetrahedron(t).barycentric_coordinates(p).weights;
      if (w[0] > 0 && w[1] > 0 && w[2] > 0 && w[3] > 0) return t;
    }
    // The element count means that no element holds the point, as for one outside the slab or on a
    // face, where a weight is zero.
    return elements.size();
  }
};

}  // namespace vossic::collision::slab_fixture
