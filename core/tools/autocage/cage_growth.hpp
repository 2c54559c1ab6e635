#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "core/tools/autocage/autocage_error.hpp"
#include "core/tools/autocage/boundary_loops.hpp"
#include "core/tools/autocage/front_mesh.hpp"
#include "core/tools/autocage/input_surface.hpp"
#include "core/tools/common/triangle_mesh.hpp"

namespace vossic::tools::autocage {

// Faces whose normals turn more than about 96° from a direction (a dot
// product of unit vectors below −0.1) do not face it: the front's tests tell
// the near side of a fold from the far side by this.
inline constexpr double kFacingLimit = -0.1;

// An obstacle that counts like input in distances and gap tests.
struct BlockerSphere {
  Vector3 centre;
  double radius = 0.0;
};

// Why a triangle is too close to an obstacle: a point of the triangle and
// the matching point of the input triangle or blocker sphere.
struct GapViolation {
  Vector3 on_candidate;
  Vector3 on_obstacle;
};

// Whether two triangles come within `gap` of each other (crossing, a corner
// of one over the other, or two edges), and where; each triangle comes with
// its frame.
std::optional<GapViolation> gap_violation(const Triangle& triangle, const TriangleFrame& triangle_frame,
                                          const Triangle& obstacle, const TriangleFrame& obstacle_frame, double gap);

// The copy of a triangle that a crossing test against a neighbour uses:
// the triangle itself when they share no corner (shared = 0), else pulled
// 2 % off the corners they share (bit k of shared: corner k), so that only
// a real crossing counts; none when all three corners are shared.
std::optional<Triangle> kept_off_shared_corners(const Triangle& triangle, int shared);

// The outcome of swinging a triangle about an edge. Hinged: `apex` is the
// gap-keeping point `on_gap` pushed out by the clearance, `angle` the swing
// in degrees from the start angle. Open: only `on_gap`, where the search
// ended.
struct HingeResult {
  bool hinged = false;
  Vector3 apex;
  Vector3 on_gap;
  double angle = 0.0;
};

// The front's next vertex x beyond v, reached over an open edge of face,
// on the side away from the vertex the search started from.
struct FrontSide {
  std::size_t vertex = 0;
  std::size_t face = 0;
  std::size_t next = 0;
  int side = 0;
};

// The third corner of a triangle under test: a new vertex at a position, or
// an existing vertex.
struct CandidateApex {
  Vector3 position;
  std::optional<std::size_t> vertex;
};

// The corners of a triangle under test that are already front vertices.
using VertexIds = std::array<std::optional<std::size_t>, 3>;

// The open edges beside an edge under growth: the edge itself when met, and
// the first two neighbours, older stamp first.
struct NearbyEdges {
  std::optional<std::size_t> growing;
  std::array<std::size_t, 2> neighbours{};
};

// The cage growth: an advancing front that rolls over the input surface at a
// fixed gap, one face per step. Positions are in normalised units. The input
// surface must outlive the growth.
class CageGrowth {
 public:
  // seed: three positions of the first face, or none for the default seed
  // beside the input's lexicographically smallest corner. area: the target
  // face area a; gap: the distance the cage keeps from the input.
  CageGrowth(const InputSurface& surface, const std::optional<Triangle>& seed, double area, double gap);
  // The growth keeps a pointer to the surface: a temporary would dangle.
  CageGrowth(const InputSurface&& surface, const std::optional<Triangle>& seed, double area, double gap) = delete;

  // Creates the three edges of a seed face over vertices s0 → s1 → s2.
  std::array<std::size_t, 3> add_seed(std::size_t s0, std::size_t s1, std::size_t s2);
  // Grows one face across an open edge of the current generation, or closes
  // the front with a neighbour; hands over to hole filling when the front
  // cannot grow.
  StepOutcome step();
  // The distance to the input and the blocker spheres, capped at the edge
  // length L.
  double distance(const Vector3& p) const;
  // distance() of a front vertex's position, remembered until the vertex
  // moves or a blocker sphere is added: the growth asks it for every edge
  // the vertex ends, over and over.
  double vertex_distance(std::size_t v);
  // Swings the triangle (Q, P, X) about the axis PQ from R until it just
  // keeps the gap. The last gap violation met is stored in `violation`.
  HingeResult hinge(const Vector3& p, const Vector3& q, const Vector3& r, bool start_flat,
                    std::optional<GapViolation>* violation);
  // True when X is more than L/10 farther from the input than the mean of
  // the edge ends' distances.
  bool is_too_far(std::size_t a, std::size_t b, const Vector3& x) const;
  // The same test on distances already measured: x's and the two ends'.
  bool too_far(double dx, double da, double db) const;
  std::optional<NearbyEdges> nearby_front_edges(std::size_t a, std::size_t b) const;
  // Closes the open edge a → b with an existing neighbour vertex; true when
  // a face was added. n: the normal of the refused candidate, or zero.
  bool neighbour_close(std::size_t a, std::size_t b, const Vector3& n);

  // The first obstacle the triangle comes closer to than the gap, testing
  // the candidate input triangles (the blocking one moves to the front of
  // `candidates`), then the blocker spheres.
  std::optional<GapViolation> violates_gap(const Triangle& triangle);
  // The circumcircle of (a, b, pc), none when validation refuses the
  // triangle on its shape alone: a corner not finite, no circle, or (under
  // strict checks) a circle wider than the edge length.
  std::optional<Circumcircle> candidate_circle(std::size_t a, std::size_t b, const Vector3& pc) const;
  // May the triangle (b, a, apex) be added across the open edge a → b?
  bool validate(std::size_t a, std::size_t b, const CandidateApex& apex, bool relaxed);
  // True when the triangle crosses a front face other than at the corners it
  // shares with it (named by ids).
  bool self_intersects(const Triangle& triangle, const VertexIds& ids) const;
  // True when a front vertex other than ids lies in the sphere (centre, r²),
  // inside every plane, and faces the normal.
  bool sphere_holds_facing_vertex(const Vector3& centre, const Vector3& normal, const std::array<std::size_t, 3>& ids,
                                  std::span<const UnitPlane> planes, double radius_squared) const;
  std::optional<FrontSide> front_side(std::size_t v, std::size_t w, int side) const;
  // Moves a vertex; when checked, undoes a move that brings a face of it
  // within the gap, into the front, or into a facing circumsphere.
  bool move_vertex(std::size_t v, const Vector3& target, bool checked);
  // Checks the triangle (a, b, c) over the existing vertex c; swings c
  // outwards by at most 30° when the triangle breaks the gap. mode 0: only
  // self-intersection; 1: relaxed validation; 2: full validation.
  bool apex_check(std::size_t a, std::size_t b, std::size_t c, int mode);
  // Replaces `candidates` with the input triangles near the box.
  void gather_gap_candidates(const AxisAlignedBoundingBox& box);

  // Hole filling: the boundary loop of open edges of generation g, walked
  // against the edges' direction from the first such edge; none when there
  // is no such edge or fewer than three vertices were found.
  std::optional<BoundaryLoop> extract_loop(std::uint32_t g);
  // One unit of hole filling: a bridge, an ear, a loop moved between lists,
  // or a recovery.
  StepOutcome fill_holes();
  // May the bridge triangle (a, b, c) close over the loop edge a–b? For two
  // loops the second triangle (c, d, a) must pass too. May move c or a.
  bool bridge_attempt(std::size_t a, std::size_t b, std::size_t c, bool two_loops, std::size_t d);
  // Hands the loop's edges back to the front as the generation being grown.
  void restart_front_on(const BoundaryLoop& loop);
  // Gives the current ear loop back to the front and empties it in place.
  void fall_back();
  // The edge between a loop node's vertex and the next node's, if any.
  std::optional<std::size_t> loop_edge(std::size_t node) const;

  // Ear clipping of the current ear loop (the last of hole_filling.ear_loops).
  void initialise_ears();
  StepOutcome clip_ear();
  void cut_ear(std::size_t x, std::size_t va, std::size_t vb, std::size_t vc);
  // The ear (x, next x, next next x): the cosine of its angle at the middle,
  // or none when it folds over, duplicates an edge or holds a loop vertex.
  std::optional<double> ear_score(std::size_t x, const BoundaryLoop& loop);
  StepOutcome close_last_triangle();

  // Recovery: blocks the spot of the failed loops with a sphere, clears the
  // faces around it and restarts the front on the holes left.
  StepOutcome recover();
  bool is_pinched(std::size_t face) const;
  // Deletes every face not connected (through corners) to the seed's part.
  void remove_stray_components();
  // Labels the faces reachable from start through shared corners; the count
  // of pops, which can exceed the faces labelled.
  std::size_t flood_component(std::size_t start, std::uint32_t label);
  // The same labels, each face pushed once: for when the count is not read.
  void label_component(std::size_t start, std::uint32_t label);

  // The front as a triangle mesh: the live vertices in list order through
  // map, the live faces in list order. at_mark: the front as it stood at its
  // last mark (lists and positions).
  using PositionMap = std::function<Vector3(const Vector3&)>;
  triangle_mesh::TriangleMesh cage(const PositionMap& map, bool at_mark = false) const;

  FrontMesh front;
  std::vector<std::size_t> candidates;        // input triangles of the latest gap query
  std::vector<BlockerSphere> blocker_spheres;
  HoleFilling hole_filling;
  const InputSurface* surface;
  double edge_length;                         // L = √a / 0.759825
  double gap;
  double tolerance;                           // L / 1e6
  double clearance;                           // (gap + L) / 1e4: the push of a hinged apex off the gap
  std::ptrdiff_t face_mark = 0;               // a live-face count recorded by hole filling (may be −1)
  std::size_t cursor = 0;                     // round-robin place in the live-edge list
  std::size_t seed_face = 0;
  std::uint32_t generation = 0;               // the generation of open edges being grown
  std::uint32_t next_generation = 1;          // counter for new generations and loop ids
  bool filling_holes = false;
  bool strict_checks = true;                  // limits candidate faces to circumradius L
  bool restart_requested = false;
  bool faces_too_small = false;               // the restart is asked because loops fail all over
  std::size_t gap_tests = 0;                  // violates_gap calls so far; a statistic only

 private:
  std::optional<std::size_t> choose_edge();
  StepOutcome grow_from(std::size_t edge);
  // A candidate apex with its distance from the input.
  struct PulledApex {
    Vector3 position;
    double distance = 0.0;
  };
  // Pulls a hinged apex that lies too far out towards the edge a → b, whose
  // ends lie da and db from the input.
  PulledApex pull_in(std::size_t a, std::size_t b, const PulledApex& apex, double da, double db);
  // Slides the end of a → b nearer the obstacle off it; the moved vertex.
  std::optional<std::size_t> move_end_off_obstacle(std::size_t a, std::size_t b, const GapViolation& violation);
  // The far end of a facing neighbour edge within L/3 of the apex, else the
  // apex. n: the candidate's normal.
  Vector3 snap_to_neighbour(std::size_t a, std::size_t b, const Vector3& apex, const Vector3& n) const;
  StepOutcome hand_over();
  // True when the input lies on both sides of the point within two edge
  // lengths across: the point's nearest input, and more input straight
  // beyond the point from there.
  bool in_narrow_opening(const Vector3& apex) const;
  Vector3 position(std::size_t v) const { return front.vertices[v].position; }

  // A vertex's distance, measured at position `at` with spheres − 1 blocker
  // spheres; spheres 0 means not measured.
  struct DistanceMemo {
    Vector3 at;
    std::size_t spheres = 0;
    double value = 0.0;
  };
  std::vector<DistanceMemo> distance_memo_;
};

}  // namespace vossic::tools::autocage
