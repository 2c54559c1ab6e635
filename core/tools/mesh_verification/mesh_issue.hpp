#pragma once

#include <array>
#include <cstdint>
#include <variant>
#include <vector>

namespace vossic::tools::mesh_verification::mesh_issue {

// An edge between two input vertices, smaller index first.
using Edge = std::array<std::uint32_t, 2>;
// Two corners of one face, counted from the face's first corner across its
// outer loop and holes, smaller first.
using CornerPair = std::array<std::uint32_t, 2>;

// The payloads, one per kind; a kind's number is its place in MeshIssue.
struct UnusedVertex {  // 0: no corner uses the vertex (or its position)
  std::uint32_t vertex = 0;
  bool operator==(const UnusedVertex&) const = default;
};
struct OpenEdge {  // 1: one face (index level) or one traversal (geometric)
  Edge edge{};
  bool operator==(const OpenEdge&) const = default;
};
struct NonManifoldEdge {  // 2: three or more faces or traversals
  std::uint32_t count = 0;
  Edge edge{};
  bool operator==(const NonManifoldEdge&) const = default;
};
struct CoincidentVertices {  // 3: vertices sharing one position, ascending
  std::vector<std::uint32_t> vertices;
  bool operator==(const CoincidentVertices&) const = default;
};
struct CoincidentEdges {  // 4: the index edges of one geometric edge
  std::vector<Edge> edges;
  bool operator==(const CoincidentEdges&) const = default;
};
struct InconsistentWinding {  // 5: two traversals disagree in direction
  Edge edge{};
  bool operator==(const InconsistentWinding&) const = default;
};
struct ZeroLengthEdge {  // 6: a geometric edge from a position to itself
  Edge edge{};
  bool operator==(const ZeroLengthEdge&) const = default;
};
struct DegenerateFace {  // 7: the outer loop has no normal
  std::uint32_t face = 0;
  bool operator==(const DegenerateFace&) const = default;
};
struct DegenerateHole {  // 8: a hole loop (0-based among the face's holes) has no normal
  std::uint32_t face = 0;
  std::uint32_t hole = 0;
  bool operator==(const DegenerateHole&) const = default;
};
struct RepeatedVertex {  // 9: two corners of one face at one position
  std::uint32_t face = 0;
  CornerPair corners{};
  bool operator==(const RepeatedVertex&) const = default;
};
struct CloseCorners {  // 10: two corners closer than the degeneracy tolerance
  std::uint32_t face = 0;
  CornerPair corners{};
  double distance = 0.0;           // length
  double relative_distance = 0.0;  // distance / surface radius
  bool operator==(const CloseCorners&) const = default;
};
struct SmallAngle {  // 11: the smallest outer-loop corner angle
  std::uint32_t face = 0;
  double angle = 0.0;  // degrees
  bool operator==(const SmallAngle&) const = default;
};
struct NonPlanarFace {  // 12: largest distance from the plane / face radius
  std::uint32_t face = 0;
  double deviation = 0.0;
  bool operator==(const NonPlanarFace&) const = default;
};
struct ConcaveFace {  // 13: interior angle of the sharpest reflex corner
  std::uint32_t face = 0;
  double angle = 0.0;  // degrees, above 180
  bool operator==(const ConcaveFace&) const = default;
};
struct TangledFace {  // 14: the outer loop does not turn once about its normal
  std::uint32_t face = 0;
  bool operator==(const TangledFace&) const = default;
};
struct CoincidentUvs {  // 15: corners at different places with one UV
  std::uint32_t face = 0;
  std::uint32_t channel = 0;
  std::uint32_t corner_a = 0;
  std::uint32_t corner_b = 0;
  bool operator==(const CoincidentUvs&) const = default;
};
struct NonAffineUv {  // 16: a corner's UV off the face's affine map
  std::uint32_t face = 0;
  std::uint32_t corner = 0;
  std::uint32_t channel = 0;
  double deviation = 0.0;  // in-plane deviation / face radius
  bool operator==(const NonAffineUv&) const = default;
};
struct FaceHoles {  // 17: the face has holes
  std::uint32_t face = 0;
  std::uint32_t holes = 0;
  bool operator==(const FaceHoles&) const = default;
};
struct SelfIntersection {  // 18: a geometric edge passes through a face
  std::uint32_t face = 0;
  Edge edge{};
  bool operator==(const SelfIntersection&) const = default;
};
struct InwardIsland {  // 19: an inward island that crosses another island
  std::uint32_t island = 0;
  bool operator==(const InwardIsland&) const = default;
};
struct NestedIsland {  // 20: nested in a container facing the same way
  bool inward = false;
  std::uint32_t island = 0;
  std::uint32_t container = 0;
  bool operator==(const NestedIsland&) const = default;
};
struct InwardIslands {  // 21: the outermost islands that face inward
  std::uint32_t island_count = 0;  // the number of islands of the surface
  std::vector<std::uint32_t> islands;
  bool operator==(const InwardIslands&) const = default;
};

// One problem found by verification: the variant's index is its kind (0 to 21).
using MeshIssue =
    std::variant<UnusedVertex, OpenEdge, NonManifoldEdge, CoincidentVertices, CoincidentEdges,
                 InconsistentWinding, ZeroLengthEdge, DegenerateFace, DegenerateHole, RepeatedVertex,
                 CloseCorners, SmallAngle, NonPlanarFace, ConcaveFace, TangledFace, CoincidentUvs,
                 NonAffineUv, FaceHoles, SelfIntersection, InwardIsland, NestedIsland, InwardIslands>;

static_assert(std::variant_size_v<MeshIssue> == 22);

// The kind number of an issue.
inline std::uint32_t kind_of(const MeshIssue& issue) { return static_cast<std::uint32_t>(issue.index()); }

using MeshIssues = std::vector<MeshIssue>;

}  // namespace vossic::tools::mesh_verification::mesh_issue

namespace vossic::tools::mesh_verification {
using mesh_issue::MeshIssue;
using mesh_issue::MeshIssues;
}  // namespace vossic::tools::mesh_verification
