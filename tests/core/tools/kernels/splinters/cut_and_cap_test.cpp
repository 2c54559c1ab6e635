#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "core/tools/kernels/splinters/cap.hpp"
#include "core/tools/kernels/splinters/piece_clipper.hpp"
#include "core/tools/kernels/splinters/piece_planes.hpp"

// One plane cut followed by its cap, the way a piece is clipped plane by plane.
namespace vossic::tools::splinters::piece_clipper {
namespace {

struct Surface {
  std::vector<Vector3> vertices;
  std::vector<SplinterFace> faces;
};

// An octahedron of radius 1 about the origin, outward triangles.
Surface octahedron() {
  Surface s;
  s.vertices = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  const std::uint32_t tris[8][3] = {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4},
                                    {1, 0, 5}, {2, 1, 5}, {3, 2, 5}, {0, 3, 5}};
  for (std::uint32_t f = 0; f < 8; ++f) {
    SplinterFace face{{}, f};
    for (std::uint32_t v : tris[f]) {
      SplinterCorner c;
      c.clip_corner.position = s.vertices[v];
      c.clip_corner.uvs = {{s.vertices[v].x, s.vertices[v].z}};
      c.clip_corner.source = surface_clip::VertexSource::input_vertex(v);
      c.vertex = v;
      face.corners.push_back(c);
    }
    s.faces.push_back(face);
  }
  return s;
}

// Cuts every face with the plane and appends the cap; returns the cap's
// triangle count (-1 when no cap was made).
int cut_and_cap(Surface& s, const piece_planes::HullPlane& plane) {
  PlaneCut cut;
  for (const Vector3& p : s.vertices) {
    const double d = plane.distance(p);
    cut.values.push_back(std::fabs(d) < 1e-6 ? 0.0 : -d);
  }
  std::vector<SplinterFace> kept;
  for (SplinterFace& face : s.faces) {
    if (auto inside = cut.cut_face(std::move(face), s.vertices)) kept.push_back(std::move(*inside));
  }
  s.faces = std::move(kept);
  const auto triangles = cap::cap_triangles(cut.closing_edges, s.vertices, plane.normal);
  if (!triangles) return -1;
  if (triangles->empty()) return 0;
  const Vector3 a = s.vertices[(*triangles)[0][0]], b = s.vertices[(*triangles)[0][1]];
  const CapFrame frame{(b - a) / (b - a).length(), (b - a).cross(plane.normal) / (b - a).cross(plane.normal).length(),
                       a};
  for (auto& face : cap_faces(*triangles, s.vertices, plane.normal, frame, 1, 1.0)) s.faces.push_back(face);
  return static_cast<int>(triangles->size());
}

// Every directed edge (by vertex index) meets its reverse exactly once.
void expect_closed(const Surface& s) {
  std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
  for (const auto& face : s.faces) {
    for (std::size_t i = 0; i < face.corners.size(); ++i) {
      ++edges[{face.corners[i].vertex, face.corners[(i + 1) % face.corners.size()].vertex}];
    }
  }
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1);
    EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
  }
}

// Twice the area of the cap faces, about their normal.
double cap_twice_area(const Surface& s) {
  double sum = 0;
  for (const auto& face : s.faces) {
    if (!is_cap_tag(face.tag)) continue;
    const auto& c = face.corners;
    sum += (c[1].clip_corner.position - c[0].clip_corner.position)
               .cross(c[2].clip_corner.position - c[0].clip_corner.position)
               .dot(c[0].clip_corner.normal);
  }
  return sum;
}

TEST(CutAndCap, OctahedronCutByOnePlaneIsClosedByItsCap) {
  struct Case {
    const char* name;
    piece_planes::HullPlane plane;
    std::size_t faces;
    double cap_twice_area;
  } cases[] = {
      // Four quadrilaterals, four whole triangles and a square cap.
      {"plane between the vertices", {{0, 0, 1}, -0.3}, 10, 2 * 0.98},
      // The upper faces touch the plane along an edge: dropped, their edges
      // closed against their own direction.
      {"plane through the equator", {{0, 0, 1}, 0.0}, 6, 4.0},
      {"slanted plane", {Vector3{1, 1, 1} / std::sqrt(3.0), -0.2}, 0, -1},
  };
  for (const auto& c : cases) {
    Surface s = octahedron();
    ASSERT_GT(cut_and_cap(s, c.plane), 0) << c.name;
    if (c.faces > 0) {
      EXPECT_EQ(s.faces.size(), c.faces) << c.name;
      EXPECT_NEAR(cap_twice_area(s), c.cap_twice_area, 1e-12) << c.name;
    }
    EXPECT_GT(cap_twice_area(s), 0.0) << c.name;
    expect_closed(s);
  }
}

// The bytes of everything a cut leaves: positions, then per face its tag and
// each corner's vertex, flag, position, UVs and source.
std::vector<unsigned char> bytes_of(const Surface& s) {
  std::vector<unsigned char> out;
  auto put = [&out](const void* data, std::size_t size) {
    const auto* b = static_cast<const unsigned char*>(data);
    out.insert(out.end(), b, b + size);
  };
  put(s.vertices.data(), s.vertices.size() * sizeof(Vector3));
  for (const auto& face : s.faces) {
    put(&face.tag, sizeof face.tag);
    for (const auto& c : face.corners) {
      put(&c.vertex, sizeof c.vertex);
      put(&c.origin_flag, 1);
      put(&c.clip_corner.position, sizeof(Vector3));
      put(c.clip_corner.uvs.data(), c.clip_corner.uvs.size() * sizeof(Vector2));
      put(&c.clip_corner.source.payload, sizeof c.clip_corner.source.payload);
    }
  }
  return out;
}

TEST(CutAndCap, RepeatedRunsGiveTheSameBytes) {
  // Three planes in a row, the later ones cutting earlier caps.
  const piece_planes::HullPlane planes[] = {
      {{0, 0, 1}, -0.3}, {Vector3{1, 0, 1} / std::sqrt(2.0), -0.25}, {Vector3{0, -1, 1} / std::sqrt(2.0), -0.2}};
  auto run = [&] {
    Surface s = octahedron();
    for (const auto& plane : planes) cut_and_cap(s, plane);
    return bytes_of(Surface{s.vertices, into_triangles(s.faces)});
  };
  const auto first = run();
  EXPECT_GT(first.size(), 0u);
  EXPECT_EQ(run(), first);
}

}  // namespace
}  // namespace vossic::tools::splinters::piece_clipper
