/*
 * Clips one polygon against one plane, using plane values already known for each vertex. A single
 * walk around the corners keeps those inside, inserts a made corner where an edge crosses, and
 * marks where an outside stretch was skipped; the marks then become closing edges. The cut points
 * and closing edges gather over successive calls, so one PlaneCut serves all faces cut by the same
 * plane, with the same vertex list. That list and values must have equal length on entry, and the
 * code extends them together.
 */
#include <algorithm>
#include <utility>

#include "core/error/internal_fault.hpp"
#include "core/tools/kernels/splinters/piece_clipper.hpp"
#include "core/tools/kernels/splinters/pair_key.hpp"

namespace vossic::tools::splinters::piece_clipper {
namespace {

struct MarkedCorner {
  SplinterCorner corner;
  // The boundary from the previous kept corner to this one runs in the plane.
  bool after_dropped = false;
};

}  // namespace

std::optional<SplinterFace> PlaneCut::cut_face(SplinterFace face, std::vector<Vector3>& vertices) {
  auto value = [this](const SplinterCorner& c) {
    error::ensure(c.vertex < values.size(), "a splinter corner names a vertex without a plane value");
    return values[c.vertex];
  };
  const auto& corners = face.corners;
  // A face that only touches the plane also returns here, so an edge of it lying in the plane
  // leaves no closing edge.
  if (std::all_of(corners.begin(), corners.end(), [&](const SplinterCorner& c) { return value(c) >= 0.0; })) {
    return face;
  }
  std::vector<MarkedCorner> kept;
  bool dropped = false;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const SplinterCorner& ci = corners[i];
    const SplinterCorner& cj = corners[(i + 1) % corners.size()];
    const double vi = value(ci), vj = value(cj);
    if (vi >= 0.0) {
      kept.push_back({ci, dropped});
      dropped = false;
    } else {
      dropped = true;
    }
    // Both signs must be strict: a corner with value 0 is kept as the cut point itself, and no
    // second point is made beside it.
    if (!((vi < 0.0 && 0.0 < vj) || (vi > 0.0 && 0.0 > vj))) continue;
    // o is the outside end; the crossing is measured from it so that both
    // faces of a shared edge compute the same point.
    const SplinterCorner& o = vi < 0.0 ? ci : cj;
    const SplinterCorner& k = vi < 0.0 ? cj : ci;
    // The signs differ, so the divisor is never 0. Values -1 outside and 3 inside give t = -1 /
    // (-1 - 3) = 0.25, a quarter of the way from o to k.
    const double t = value(o) / (value(o) - value(k));
    const auto [entry, fresh] = cut_vertices.emplace(unordered_pair_key(o.vertex, k.vertex), 0u);
    if (fresh) {
      error::ensure(vertices.size() < 0xFFFF'FFFFu, "the working vertex list is full");
      entry->second = static_cast<std::uint32_t>(vertices.size());
      const Vector3& po = vertices[o.vertex];
      const Vector3& pk = vertices[k.vertex];
      vertices.push_back((pk - po) * t + po);
      // Keeps values in step with vertices, so the new index can be looked up like the others.
      values.push_back(0.0);
    }
    SplinterCorner made = o;
    made.clip_corner = surface_clip::ClipCorner::interpolate(o.clip_corner, k.clip_corner, t);
    made.clip_corner.position = vertices[entry->second];
    made.clip_corner.source = surface_clip::VertexSource::cut_point(made.clip_corner.position);
    made.vertex = entry->second;
    made.origin_flag = static_cast<std::uint8_t>(CornerOrigin::Edge);
    kept.push_back({std::move(made), dropped});
    dropped = false;
  }
  // An outside stretch at the end of the walk wraps round to the first kept corner. This matters
  // when the last corner is outside and the first lies on the plane, as no crossing is made
  // between them.
  if (dropped && !kept.empty()) kept.front().after_dropped = true;

  const bool cap = is_cap_tag(face.tag);
  for (std::size_t m = 0; m < kept.size(); ++m) {
    if (!kept[m].after_dropped) continue;
    const SplinterCorner& l = kept[(m + kept.size() - 1) % kept.size()].corner;
    // Corner values -1, 1, 1, -1 keep P, c1, c2, Q, where P and Q are made, and the closing edge
    // runs from Q to P. A face touching the plane at a single vertex would give an edge from that
    // vertex to itself, which is left out.
    if (l.vertex != kept[m].corner.vertex) closing_edges.push_back({l.vertex, kept[m].corner.vertex, cap});
  }
  if (kept.size() < 3) return std::nullopt;
  face.corners.clear();
  for (MarkedCorner& c : kept) face.corners.push_back(std::move(c.corner));
  return face;
}

}  // namespace vossic::tools::splinters::piece_clipper
