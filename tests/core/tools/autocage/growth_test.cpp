#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core/tools/autocage/distances.hpp"
#include "core/tools/autocage/cage_growth.hpp"
#include "core/tools/autocage/front_mesh_invariants.hpp"
#include "core/tools/autocage/intersections.hpp"
#include "core/tools/autocage/size_estimate.hpp"
#include "icosphere.hpp"

namespace vossic::tools::autocage {
namespace {

constexpr int kMaxSteps = 5000;

// The icosphere's input surface and the driver's sizing for 300 faces with
// gap multiplier 1.
struct CageSetup {
  InputSurface surface;
  double area;
  double gap;
};

CageSetup icosphere_setup() {
  auto mesh = InputMesh::create(icosphere(2));
  EXPECT_TRUE(mesh.has_value());
  const Vector3 x = mesh->extent;
  const double provisional = 2.0 * (x.x * x.y + x.x * x.z + x.y * x.z) / 300.0;
  InputSurface surface = InputSurface::create(std::move(*mesh), provisional);
  const SizeEstimate e = estimate(surface);
  const double area = e.area / 300.0;
  return {std::move(surface), area, std::sqrt(area) / 10.0};
}

// The smallest distance between two triangles (0 when they meet).
double triangle_gap(const Triangle& s, const Triangle& t) {
  if (triangles_intersect(s, t)) return 0.0;
  double d = INFINITY;
  for (int i = 0; i < 3; ++i) {
    d = std::min(d, point_triangle_distance(t, s[i]).distance);
    d = std::min(d, point_triangle_distance(s, t[i]).distance);
    for (int j = 0; j < 3; ++j)
      d = std::min(d, segment_distance(s[i], s[(i + 1) % 3], t[j], t[(j + 1) % 3]).distance);
  }
  return d;
}

bool shares_corner(const FrontFace& f, const FrontFace& g) {
  for (std::size_t c : f.corners)
    for (std::size_t d : g.corners)
      if (c == d) return true;
  return false;
}

// The circumsphere index against a pass over the live faces, at the front's
// vertices and the faces' circumcentres.
bool sphere_index_agrees(const CageGrowth& cage_growth, const Vector3& facing) {
  const FrontMesh& front = cage_growth.front;
  std::vector<Vector3> probes;
  for (std::size_t v : front.live_vertices) probes.push_back(front.vertices[v].position);
  for (std::size_t f : front.live_faces) probes.push_back(front.faces[f].circumcentre);
  const auto accept = [&](std::size_t g) { return front.faces[g].normal.dot(facing) >= -0.1; };
  for (const Vector3& p : probes) {
    bool scan = false;
    for (std::size_t g : front.live_faces) {
      const FrontFace& face = front.faces[g];
      scan = scan || ((p - face.circumcentre).length_squared() <= face.circumradius_squared + cage_growth.tolerance &&
                      accept(g));
    }
    if (front.any_circumsphere_holds(p, accept) != scan) return false;
  }
  return true;
}

// The front's geometry as bytes, for comparing runs.
std::vector<unsigned char> bytes_of(const FrontMesh& front) {
  std::vector<unsigned char> bytes;
  const auto append = [&](const void* p, std::size_t n) {
    const auto* c = static_cast<const unsigned char*>(p);
    bytes.insert(bytes.end(), c, c + n);
  };
  for (std::size_t v : front.live_vertices) append(&front.vertices[v].position, sizeof(Vector3));
  for (std::size_t f : front.live_faces) {
    append(front.faces[f].corners.data(), sizeof(std::size_t) * 3);
    append(&front.faces[f].normal, sizeof(Vector3));
  }
  return bytes;
}

// Grows the cage around the icosphere until the hand-over or the step
// limit, checking the front's invariants and the circumsphere index after
// every step.
std::vector<unsigned char> grow_and_check(const CageSetup& setup) {
  CageGrowth cage_growth(setup.surface, std::nullopt, setup.area, setup.gap);
  int steps = 0;
  StepOutcome outcome = StepOutcome::NoProgress;
  std::size_t moving_steps = 0;
  for (; steps < kMaxSteps && outcome != StepOutcome::Finished; ++steps) {
    const std::size_t old_count = cage_growth.front.vertices.size();
    std::vector<Vector3> before(old_count);
    for (std::size_t v = 0; v < old_count; ++v) before[v] = cage_growth.front.vertices[v].position;
    outcome = cage_growth.step();
    // A refused step puts back every vertex it moved, bit for bit; a
    // growing one moves at most the edge's two ends and a closing neighbour.
    std::size_t moved = 0;
    for (std::size_t v = 0; v < old_count; ++v)
      moved += std::memcmp(&before[v], &cage_growth.front.vertices[v].position, sizeof(Vector3)) != 0 ? 1 : 0;
    if (outcome == StepOutcome::NoProgress) {
      EXPECT_EQ(moved, 0u) << "step " << steps;
    }
    EXPECT_LE(moved, 3u) << "step " << steps;
    moving_steps += moved > 0 ? 1 : 0;
    const auto broken = check_invariants(cage_growth.front);
    EXPECT_FALSE(broken.has_value()) << "step " << steps << ": " << *broken;
    if (steps % 10 == 0) {
      EXPECT_TRUE(sphere_index_agrees(cage_growth, {0.3, -0.5, 0.8})) << "step " << steps;
    }
    if (broken) break;
  }
  const FrontMesh& front = cage_growth.front;
  EXPECT_EQ(outcome, StepOutcome::Finished);
  EXPECT_TRUE(cage_growth.filling_holes);
  EXPECT_GT(front.live_faces.size(), 100u);
  EXPECT_GT(moving_steps, 0u);  // the run exercised vertex moves

  for (std::size_t f : front.live_faces) {
    const Triangle t = front.face_corners(f);
    const Vector3 centroid = (t[0] + t[1] + t[2]) / 3.0;
    EXPECT_GT(front.faces[f].normal.dot(centroid), 0.0) << "face " << f << " turns towards the input";
    for (const Triangle& input : setup.surface.triangles) {
      EXPECT_GE(triangle_gap(t, input), setup.gap * (1.0 - 1e-6)) << "face " << f << " breaks the gap";
    }
  }
  for (std::size_t i = 0; i < front.live_faces.size(); ++i) {
    for (std::size_t j = i + 1; j < front.live_faces.size(); ++j) {
      const std::size_t f = front.live_faces[i], g = front.live_faces[j];
      if (shares_corner(front.faces[f], front.faces[g])) continue;
      EXPECT_FALSE(triangles_intersect(front.face_corners(f), front.face_corners(g)).has_value())
          << "faces " << f << " and " << g << " intersect";
    }
  }
  // Around a convex input the front closes on itself before it stalls.
  std::size_t open = 0;
  for (std::size_t e : front.live_edges) open += front.edges[e].faces.size() == 1 ? 1 : 0;
  EXPECT_EQ(open, 0u);
  return bytes_of(front);
}

TEST(Growth, AroundTheIcosphereKeepsGapOrientationAndSoundness) {
  const CageSetup setup = icosphere_setup();
  const std::vector<unsigned char> first = grow_and_check(setup);
  const std::vector<unsigned char> second = grow_and_check(setup);
  EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace vossic::tools::autocage
