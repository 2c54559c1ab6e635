#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>

#include "core/tools/autocage/distances.hpp"
#include "core/tools/autocage/cage_growth.hpp"

namespace vossic::tools::autocage {
namespace {

// A blocker sphere's radius as a share of the edge length.
constexpr double kBlockerShare = 10.0;
// Blocker spheres piling up this many within L/2, or covering this much
// squared radius there, mean the face size itself is wrong here.
constexpr std::size_t kRestartCount = 5;
constexpr double kRestartCover = 0.005;
// So many loops failing at once mean the face size is wrong for the whole
// surface (faces too small to bridge its narrow openings), not at one spot:
// blocking them one spot a round would only repeat the same failures.
constexpr std::size_t kRestartLoops = 20;
// Loops extracted per generation after a recovery.
constexpr int kMaxLoopsPerGeneration = 100;

bool is_open(const FrontEdge& edge) { return edge.faces.size() == 1; }

}  // namespace

StepOutcome CageGrowth::recover() {
  HoleFilling& h = hole_filling;
  for (std::size_t e : front.live_edges) front.edges[e].generation = 0;

  Vector3 c;
  const std::vector<std::size_t> first = h.loop_vertices(h.recovery[0]);
  for (std::size_t v : first) c += position(v);
  c = c / static_cast<double>(first.size());

  // The face at a failed loop nearest the loops' centre marks the spot.
  std::optional<std::size_t> kept;
  double nearest = std::numeric_limits<double>::infinity();
  for (const BoundaryLoop& loop : h.recovery) {
    for (std::size_t n : h.loop_nodes(loop)) {
      const std::optional<std::size_t> e = loop_edge(n);
      if (!e) continue;
      front.edges[*e].generation = loop.id;
      if (front.edges[*e].faces.empty()) continue;
      const std::size_t f = front.edges[*e].faces[0];
      const double d = point_triangle_distance(front.face_corners(f), c).distance;
      if (!kept || d < nearest) {
        kept = f;
        nearest = d;
      }
    }
  }
  if (!kept) return StepOutcome::Finished;

  const Triangle t = front.face_corners(*kept);
  const Vector3 s = (t[0] + t[1] + t[2]) / 3.0;
  const double r = edge_length / kBlockerShare;
  blocker_spheres.push_back({s, r});
  std::size_t near = 0;
  for (const BlockerSphere& sphere : blocker_spheres) {
    if ((sphere.centre - s).length() < edge_length / 2.0) ++near;
  }
  if (near >= kRestartCount || static_cast<double>(near) * r * r >= kRestartCover) restart_requested = true;
  if (h.recovery.size() >= kRestartLoops) restart_requested = faces_too_small = true;

  // Clear the faces within the gap of the sphere, and the faces that leaves
  // hanging by a corner.
  std::vector<std::size_t> close;
  const AxisAlignedBoundingBox spot = AxisAlignedBoundingBox::point(s);
  for (std::size_t f : front.live_faces) {
    const Triangle corners = front.face_corners(f);
    if (spot.apart(box_of(corners), gap + r + kBoxTestMargin)) continue;
    if (point_triangle_distance(corners, s).distance < gap + r) close.push_back(f);
  }
  // After each deletion the first pinched face in live order goes next, as
  // a rescan of the live faces would find it. A deletion changes the answer
  // only for faces sharing a corner with the deleted face, unless it joins
  // loops of different generations into one (every edge of the others is
  // relabelled): so the pinched faces are listed in full at first and after
  // such a join, and otherwise kept up to date around each deletion.
  std::vector<std::size_t> place_of(close.empty() ? 0 : front.faces.size());
  std::vector<std::size_t> pinched;
  const auto list_pinched = [&] {
    pinched.clear();
    std::copy_if(front.live_faces.begin(), front.live_faces.end(), std::back_inserter(pinched),
                 [&](std::size_t g) { return is_pinched(g); });
  };
  if (!close.empty()) {
    for (std::size_t i = 0; i < front.live_faces.size(); ++i) place_of[front.live_faces[i]] = i;
    list_pinched();
  }
  const auto delete_and_recheck = [&](std::size_t f) {
    const std::array<std::size_t, 3> corners = front.faces[f].corners;
    std::optional<std::uint32_t> open_generation;
    bool joins_loops = false;
    for (std::size_t e : front.faces[f].edges) {
      if (!is_open(front.edges[e])) continue;
      if (open_generation && *open_generation != front.edges[e].generation) joins_loops = true;
      open_generation = front.edges[e].generation;
    }
    const std::size_t place = place_of[f];
    front.delete_face(f, next_generation);
    // The last live face took the deleted one's place.
    if (place < front.live_faces.size()) place_of[front.live_faces[place]] = place;
    if (joins_loops) {
      list_pinched();
      return;
    }
    std::erase(pinched, f);
    for (std::size_t c : corners) {
      for (std::size_t g : front.vertices[c].faces) {
        const bool listed = std::find(pinched.begin(), pinched.end(), g) != pinched.end();
        if (is_pinched(g) != listed) {
          if (listed) {
            std::erase(pinched, g);
          } else {
            pinched.push_back(g);
          }
        }
      }
    }
  };
  for (std::size_t f : close) {
    if (front.faces[f].deleted) continue;
    delete_and_recheck(f);
    while (!pinched.empty()) {
      delete_and_recheck(*std::min_element(pinched.begin(), pinched.end(),
                                           [&](std::size_t a, std::size_t b) { return place_of[a] < place_of[b]; }));
    }
    for (std::size_t e : front.live_edges) front.edges[e].tried_at = 0;
  }

  h.recovery.clear();
  remove_stray_components();
  remove_stray_components();

  // Every hole left becomes a pending loop; the front restarts on the last.
  std::vector<std::uint32_t> generations;
  for (std::size_t e : front.live_edges) {
    const std::uint32_t g = front.edges[e].generation;
    if (g != 0 && std::find(generations.begin(), generations.end(), g) == generations.end())
      generations.push_back(g);
  }
  for (std::uint32_t g : generations) {
    for (int k = 0; k < kMaxLoopsPerGeneration; ++k) {
      const std::optional<BoundaryLoop> loop = extract_loop(g);
      if (!loop) break;
      for (std::size_t n : h.loop_nodes(*loop)) {
        if (const std::optional<std::size_t> e = loop_edge(n)) front.edges[*e].generation = loop->id;
      }
      h.pending.push_back(*loop);
    }
  }
  if (!h.pending.empty()) {
    const BoundaryLoop loop = h.pending.back();
    h.pending.pop_back();
    restart_front_on(loop);
  }
  face_mark = static_cast<std::ptrdiff_t>(front.live_faces.size()) - 1;
  filling_holes = false;
  return StepOutcome::Progress;
}

bool CageGrowth::is_pinched(std::size_t face) const {
  const std::array<std::size_t, 3>& e = front.faces[face].edges;
  std::array<std::size_t, 3> shared{};
  for (int i = 0; i < 3; ++i) {
    const FrontEdge& a = front.edges[e[i]];
    const FrontEdge& b = front.edges[e[(i + 1) % 3]];
    shared[i] = (a.start == b.start || a.start == b.end) ? a.start : a.end;
    if (is_open(a) && is_open(b) && a.generation == b.generation && front.vertices[shared[i]].edges.size() >= 3)
      return true;
  }
  // A corner where four open edges of one loop meet.
  for (std::size_t v : shared) {
    const std::vector<std::size_t>& list = front.vertices[v].edges;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const FrontEdge& first = front.edges[list[i]];
      if (!is_open(first)) continue;
      std::size_t alike = 0;
      for (std::size_t j = i + 1; j < list.size(); ++j) {
        const FrontEdge& later = front.edges[list[j]];
        if (is_open(later) && later.generation == first.generation) ++alike;
      }
      if (alike >= 3) return true;
    }
  }
  return false;
}

void CageGrowth::remove_stray_components() {
  if (front.live_faces.empty()) return;
  const bool seed_alive = !front.faces[seed_face].deleted;
  const std::size_t start = seed_alive ? seed_face : front.live_faces[0];
  for (std::size_t f : front.live_faces) front.faces[f].component = 0;
  std::uint32_t kept = 1;
  if (seed_alive) {
    // Only the seed's part is kept: its labels are all that is needed.
    label_component(start, 1);
  } else if (const std::size_t k1 = flood_component(start, 1); 2 * k1 < front.live_faces.size()) {
    // The seed is gone and its stand-in holds the smaller part: keep the
    // largest part instead.
    std::size_t best = k1;
    for (std::uint32_t label = 2;; ++label) {
      const auto unlabelled = std::find_if(front.live_faces.begin(), front.live_faces.end(),
                                           [&](std::size_t f) { return front.faces[f].component == 0; });
      if (unlabelled == front.live_faces.end()) break;
      const std::size_t count = flood_component(*unlabelled, label);
      if (count > best) {
        best = count;
        kept = label;
      }
    }
    for (std::size_t f : front.live_faces) {
      if (front.faces[f].component == kept) {
        seed_face = f;
        break;
      }
    }
  }
  std::vector<std::size_t> stray;
  for (std::size_t f : front.live_faces) {
    if (front.faces[f].component != kept) stray.push_back(f);
  }
  for (std::size_t f : stray) front.delete_face(f, next_generation);
}

void CageGrowth::label_component(std::size_t start, std::uint32_t label) {
  std::vector<std::size_t> stack{start};
  front.faces[start].component = label;
  while (!stack.empty()) {
    const std::size_t f = stack.back();
    stack.pop_back();
    for (std::size_t corner : front.faces[f].corners) {
      for (std::size_t g : front.vertices[corner].faces) {
        if (front.faces[g].component != 0) continue;
        front.faces[g].component = label;
        stack.push_back(g);
      }
    }
  }
}

std::size_t CageGrowth::flood_component(std::size_t start, std::uint32_t label) {
  std::vector<std::size_t> stack{start};
  std::size_t count = 0;
  while (!stack.empty()) {
    const std::size_t f = stack.back();
    stack.pop_back();
    front.faces[f].component = label;
    ++count;
    for (std::size_t corner : front.faces[f].corners) {
      for (std::size_t g : front.vertices[corner].faces) {
        if (front.faces[g].component == 0) stack.push_back(g);
      }
    }
  }
  return count;
}

}  // namespace vossic::tools::autocage
