#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/kernels/planar_triangulation/planar_types.hpp"
#include "core/tools/common/clip_corner.hpp"
#include "core/tools/kernels/surface_clip/polygon_clipper.hpp"
#include "core/tools/kernels/surface_clip/ray_parity.hpp"
#include "core/tools/kernels/surface_clip/tetrahedron_locator.hpp"

namespace vossic::tools::surface_clip {

// Where a clipped piece runs along a tetrahedron face: its two ends with the
// planes each lies on.
struct CutSegment {
  Vector3 start;
  Vector3 end;
  PlaneMask start_mask = 0;
  PlaneMask end_mask = 0;
};

// An orthonormal right-handed frame of face f of a tetrahedron: origin at the
// face's first corner a, u along its first edge, w its outward unit normal
// (for a validly oriented tetrahedron), v = w x u. A triangle turning
// counter-clockwise in (u, v) has normal +w.
struct FaceFrame {
  Vector3 origin;
  Vector3 u;
  Vector3 v;
  Vector3 w;

  // None when the first edge or the face normal has zero length. A face
  // index above 3 is an internal fault.
  static std::optional<FaceFrame> make(const TetrahedronCorners& corners, std::uint32_t f);
};

// The planar graph of one tetrahedron face: its corners, the points where the
// surface crosses it, and the segments joining them.
class FaceGraph {
 public:
  using Segment = planar_triangulation::SegmentEnds;

  // Points 0, 1, 2 are the face's corners in face-corner order.
  FaceGraph(const TetrahedronCorners& corners, std::uint32_t f);

  // The point's index, adding it when it is new. A point whose mask names two
  // other faces is the corner they meet at, whatever its coordinates; other
  // points are identified by the bits of their coordinates. A new point on
  // exactly one other face's plane joins the list of the edge shared with it.
  std::uint32_t add_point(const Vector3& point, PlaneMask mask);
  // Appends the segment (min, max) unless it joins a point to itself or is
  // already in.
  void add_segment(std::uint32_t i, std::uint32_t j);
  // Appends the pieces of the three face edges, each edge's points ordered
  // along it (stably). Called once, after every cut segment is in.
  void add_edges();

  const std::vector<Vector3>& points() const { return points_; }
  const std::vector<Segment>& segments() const { return segments_; }
  const std::array<std::vector<std::uint32_t>, 3>& edge_lists() const { return edge_lists_; }

 private:
  std::vector<Vector3> points_;
  // Edge list e holds the points on the edge opposite point e.
  std::array<std::vector<std::uint32_t>, 3> edge_lists_;
  std::vector<Segment> segments_;
  // Lookups only; its order never reaches a result.
  std::unordered_map<PositionBits, std::uint32_t, PositionBitsHash> identities_;
  // The tetrahedron nodes at face-corner positions 0, 1, 2.
  std::array<std::uint32_t, 3> nodes_;
  std::uint32_t face_;
};

// Which triangles of a face's triangulation become inner faces.
using KeepPredicate = std::function<bool(const Triangle3&)>;

// Clip mode 1: triangles whose centroid lies inside the surface.
KeepPredicate keep_inside(const RayParity& surface);
// Clip mode 2: every triangle.
KeepPredicate keep_all();

// The face graph of face f with its cut segments entered (each once, in
// first-seen order) and then its edges.
FaceGraph face_graph(const TetrahedronCorners& corners, std::uint32_t f, std::span<const CutSegment> segments);

// The planar triangulation of a face graph projected into (u, v) of the
// frame, without refinement, so every vertex index names a graph point.
std::expected<planar_triangulation::PlanarTriangulation, planar_triangulation::PlanarError> triangulate_face(
    const FaceGraph& graph, const FaceFrame& frame);

// The kept triangles of face f, as the graph's 3-D points, each winding around
// the face's outward normal, in the kernel's order. A face whose graph the
// kernel refuses (crossing cut segments, say) gets none.
std::vector<Triangle3> inner_face_triangles(const FaceFrame& frame, const TetrahedronCorners& corners, std::uint32_t f,
                                            std::span<const CutSegment> segments, const KeepPredicate& keep);

}  // namespace vossic::tools::surface_clip
