#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "core/tools/autocage/front_mesh.hpp"
#include "core/tools/autocage/front_mesh_invariants.hpp"

namespace vossic::tools::autocage {
namespace {

constexpr double kRandomSphereTolerance = 1e-3;

// Drives a front mesh with random growth, closing, deletion and moves.
class RandomFront {
 public:
  RandomFront() : mesh_({{-1, -1, -1}, {1, 1, 1}}, 4, kRandomSphereTolerance), random_(20261214) {}

  FrontMesh& mesh() { return mesh_; }
  std::uint32_t counter() const { return counter_; }

  Vector3 point() {
    // Mostly inside the grid's box, sometimes beyond it on either side.
    const double reach = draw(10) == 0 ? 3.0 : 1.0;
    return {reach * (2 * unit_draw() - 1), reach * (2 * unit_draw() - 1), reach * (2 * unit_draw() - 1)};
  }

  // A point within 0.2 of p on each axis, so faces stay small as in a cage.
  Vector3 near(const Vector3& p) {
    return p + Vector3{0.4 * unit_draw() - 0.2, 0.4 * unit_draw() - 0.2, 0.4 * unit_draw() - 0.2};
  }

  // One operation; returns its name for failure messages.
  const char* operate() {
    if (mesh_.live_faces.empty()) {
      seed();
      return "seed";
    }
    // Deletion about balances growth and closing, so the mesh wanders
    // around a few dozen faces instead of growing without bound.
    const std::size_t kind = draw(20);
    if (kind < 6) return grow() ? "grow" : "grow (none open)";
    if (kind < 9) return close() ? "close" : "close (no gap)";
    if (kind < 18) {
      mesh_.delete_face(mesh_.live_faces[draw(mesh_.live_faces.size())], counter_);
      return "delete";
    }
    const std::size_t v = mesh_.live_vertices[draw(mesh_.live_vertices.size())];
    mesh_.relocate(v, near(mesh_.vertices[v].position));
    return "relocate";
  }

  // Compares the circumsphere index with a pass over the live faces.
  void compare_sphere_index() {
    std::vector<Vector3> probes{point(), point()};
    if (!mesh_.live_faces.empty()) {
      const FrontFace& f = mesh_.faces[mesh_.live_faces[draw(mesh_.live_faces.size())]];
      probes.push_back(f.circumcentre);
      probes.push_back(mesh_.vertices[f.corners[0]].position);
    }
    const Vector3 facing = point();
    for (const Vector3& p : probes) {
      const auto accept = [&](std::size_t g) { return mesh_.faces[g].normal.dot(facing) >= -0.1; };
      bool scan = false;
      for (std::size_t g : mesh_.live_faces) {
        const FrontFace& face = mesh_.faces[g];
        scan = scan || ((p - face.circumcentre).length_squared() <= face.circumradius_squared + kRandomSphereTolerance &&
                        accept(g));
      }
      ASSERT_EQ(mesh_.any_circumsphere_holds(p, accept), scan);
    }
  }

 private:
  std::size_t draw(std::size_t n) { return static_cast<std::size_t>(random_() % n); }
  double unit_draw() { return static_cast<double>(random_() % 1000001) / 1e6; }

  void seed() {
    const Vector3 centre = point();
    const std::size_t a = mesh_.add_vertex(near(centre)), b = mesh_.add_vertex(near(centre)),
                      c = mesh_.add_vertex(near(centre));
    const std::size_t e0 = mesh_.add_edge(a, b, counter_), e1 = mesh_.add_edge(b, c, counter_),
                      e2 = mesh_.add_edge(c, a, counter_);
    mesh_.add_face({e0, e1, e2});
  }

  // An open edge from a random place in the live-edge list.
  std::optional<std::size_t> open_edge() {
    const std::size_t n = mesh_.live_edges.size();
    const std::size_t from = draw(n);
    for (std::size_t i = 0; i < n; ++i) {
      const std::size_t e = mesh_.live_edges[(from + i) % n];
      if (mesh_.edges[e].faces.size() == 1) return e;
    }
    return std::nullopt;
  }

  // A new vertex across an open edge a → b: the face (b, a, v).
  bool grow() {
    const auto e = open_edge();
    if (!e) return false;
    const std::size_t a = mesh_.edges[*e].start, b = mesh_.edges[*e].end;
    const std::uint32_t g = mesh_.edges[*e].generation;
    const std::size_t v = mesh_.add_vertex(near((mesh_.vertices[a].position + mesh_.vertices[b].position) * 0.5));
    const std::size_t eb = mesh_.add_edge(v, b, g);
    const std::size_t ea = mesh_.add_edge(a, v, g);
    mesh_.add_face({*e, ea, eb});
    return true;
  }

  // The open edge from `from` to `to` as its first face runs it.
  std::optional<std::size_t> open_edge_running(std::size_t from, std::size_t to) {
    for (std::size_t e : mesh_.vertices[from].edges) {
      const FrontEdge& edge = mesh_.edges[e];
      if (edge.faces.size() == 1 && edge.start == from && edge.end == to) return e;
    }
    return std::nullopt;
  }

  // Across an open edge a → b to a neighbour x with an open edge x → a:
  // fills a triangular gap when b → x is open too, else adds the edge x → b.
  bool close() {
    const auto e = open_edge();
    if (!e) return false;
    const std::size_t a = mesh_.edges[*e].start, b = mesh_.edges[*e].end;
    for (std::size_t candidate : mesh_.vertices[a].edges) {
      const FrontEdge& edge = mesh_.edges[candidate];
      if (edge.faces.size() != 1 || edge.end != a || edge.start == b) continue;
      const std::size_t x = edge.start;
      if (const auto bx = open_edge_running(b, x)) {
        mesh_.add_face({*e, candidate, *bx});
        return true;
      }
      if (mesh_.edge_between(x, b)) continue;
      const std::size_t xb = mesh_.add_edge(x, b, mesh_.edges[*e].generation);
      mesh_.add_face({*e, candidate, xb});
      return true;
    }
    return false;
  }

  FrontMesh mesh_;
  std::mt19937 random_;
  std::uint32_t counter_ = 1;
};

TEST(FrontMeshRandom, InvariantsHoldThroughTenThousandOperations) {
  RandomFront front;
  std::size_t largest = 0;
  for (int i = 0; i < 10000; ++i) {
    const char* operation = front.operate();
    const auto broken = check_invariants(front.mesh());
    ASSERT_FALSE(broken.has_value()) << "after operation " << i << " (" << operation << "): " << *broken;
    if (i % 7 == 0) front.compare_sphere_index();
    largest = std::max(largest, front.mesh().live_faces.size());
  }
  EXPECT_GT(largest, 20u);  // the run built more than a few faces
}

}  // namespace
}  // namespace vossic::tools::autocage
