#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/flat_tetrahedra.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <compare>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <vector>

#include "core/geometry/exact_orientation.hpp"
#include "core/tools/tetrahedralize/kernel/containers/face_groups.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/shapes.hpp"
#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/face_key.hpp"
#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/refill_point.hpp"
#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/unused_points.hpp"

namespace vossic::tools::tetrahedralize::flat_tetrahedra {
namespace {

// A tetrahedron is flat when its orientation value is above the rule and
// below this share of its longest edge cubed (a regular one has about 0.71):
// small but well shaped tetrahedra of a tiny cage are not slivers and no
// refill would raise their value.
constexpr double kFlatShape = 1e-3;
// Small tetrahedra are repaired only where the median orientation value is
// below this, a thousand times the rule.
constexpr double kTypicalBelow = 1e3 * kValidBelow;
// A refill that removes tetrahedra below the rule may be worse shaped than
// what it replaces down to this.
constexpr double kFairShape = 0.02;
// As a last resort, a refill that leaves no tetrahedron below the rule may
// fall to this share of the fair shape above, as long as the mesh's smallest
// dihedral angle does not fall.
constexpr double kLastResortShare = 0.1;
// Times the hole takes in the tetrahedra beyond the faces its point does not see.
constexpr int kGrowthSteps = 8;
// Rounds of closing a grown hole around the edges where it pinches.
constexpr int kClosingRounds = 4;

// How many of a set of tetrahedra a scene would refuse, and the worst shape
// among them: a change must lower the first without spoiling the second.
struct Tally {
  int invalid = 0;
  double worst = std::numeric_limits<double>::infinity();
  void add(const std::array<Vector3, 4>& p) {
    invalid += value(p) < kValidBelow ? 0 : 1;
    worst = std::min(worst, shape(p));
  }
};
// Rings of face neighbours tried around the tetrahedra of a cluster's points.
constexpr int kLayers = 2;
// Heights, as shares of the cluster's size, at which a point held above the
// cluster's surface faces is tried when no other refill passes.
constexpr std::array kAboveShares{0.05, 0.1, 0.2, 0.35, 0.5};
// Bounds on growing a hole until a fixed point sees all its faces.
constexpr int kSeeingSteps = 40;
constexpr std::size_t kLargestHole = 400;
// Sweeps over the mesh while repairs still succeed.
constexpr int kSweeps = 3;
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();

// The tetrahedra on the two sides of a face (kNone where there is none).
using Sides = std::array<std::uint32_t, 2>;

// An edge by its corners, the smaller first.
using Edge = std::array<std::uint32_t, 2>;

void add_edges(const FaceKey& f, std::vector<Edge>& edges) {
  for (int e = 0; e < 3; ++e) edges.push_back({std::min(f[e], f[(e + 1) % 3]), std::max(f[e], f[(e + 1) % 3])});
}

// Calls visit(edge, count) for each distinct edge of the list, in edge
// order, with the times it occurs (the list is sorted in place).
template <typename Visit>
void for_each_edge_count(std::vector<Edge>& edges, Visit visit) {
  std::sort(edges.begin(), edges.end());
  for (std::size_t i = 0; i < edges.size();) {
    std::size_t j = i + 1;
    while (j < edges.size() && edges[j] == edges[i]) ++j;
    visit(edges[i], j - i);
    i = j;
  }
}

struct Opening {
  std::uint32_t tetrahedron;  // the carved tetrahedron the face belongs to
  int corner;                 // its corner opposite the face, replaced by the new point
};

class Refill {
 public:
  Refill(TetrahedralMesh& mesh, const CancelFlag& cancel)
      : mesh_(mesh), cancel_(cancel), alive_(mesh.tetrahedrons.size(), true), around_(mesh.positions.size()),
        on_surface_(mesh.positions.size(), false) {
    link_all();
    std::vector<double> values;
    values.reserve(mesh_.tetrahedrons.size());
    for (const Corners& c : mesh_.tetrahedrons) values.push_back(value(corners_of(c)));
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    small_ones_go_ = !values.empty() && *middle < kTypicalBelow;
  }

  // False when the flag stopped it, the mesh left half repaired.
  bool run() {
    // The last resort (a refill from a held point, which carves far more, and
    // refills that cost some shape) is kept for what the other repairs leave.
    if (!sweep()) return false;
    bool left = false;
    for (std::uint32_t t = 0; t < mesh_.tetrahedrons.size() && !left; ++t) left = alive_[t] && is_target(t);
    if (left) {
      last_resort_ = true;
      // The tetrahedra whose smallest angle a last-resort refill keeps, measured
      // only when a refill gets as far as that test (points never move, so
      // their angles stay those of the sweep's start).
      alive_at_last_resort_ = alive_;
      if (!sweep()) return false;
    }
    std::vector<Corners> kept;
    kept.reserve(mesh_.tetrahedrons.size());
    for (std::uint32_t t = 0; t < mesh_.tetrahedrons.size(); ++t) {
      if (alive_[t]) kept.push_back(mesh_.tetrahedrons[t]);
    }
    mesh_.tetrahedrons = std::move(kept);
    // The inner points a refill took the place of go.
    drop_unused_points(mesh_);
    return true;
  }

  // False when the flag stopped it.
  bool sweep() {
    // A repair can open the way for a sliver met earlier in the sweep.
    bool changed = true;
    for (int round = 0; round < kSweeps && changed; ++round) {
      changed = false;
      for (std::uint32_t t = 0; t < mesh_.tetrahedrons.size(); ++t) {
        if (!alive_[t] || !is_target(t)) continue;
        if (volume_meshing::is_cancelled(cancel_)) return false;
        changed = repair(t) || changed;
      }
    }
    return true;
  }

  std::array<Vector3, 4> corners_of(const Corners& c) const {
    return {mesh_.positions[c[0]], mesh_.positions[c[1]], mesh_.positions[c[2]], mesh_.positions[c[3]]};
  }

  static bool is_flat(const std::array<Vector3, 4>& p) {
    return !(value(p) < kValidBelow) && !(shape(p) >= kFlatShape);
  }

  // A sliver, or a tetrahedron below the rule only for its size with an
  // interior corner, where the mesh's elements are far above the rule
  // elsewhere: points placed too close together inside, which can go.
  bool is_target(std::uint32_t t) const {
    const auto p = corners_of(mesh_.tetrahedrons[t]);
    if (value(p) < kValidBelow) return false;
    if (is_flat(p)) return true;
    if (!small_ones_go_) return false;
    const auto& c = mesh_.tetrahedrons[t];
    return std::any_of(c.begin(), c.end(), [&](std::uint32_t k) { return !on_surface_[k]; });
  }

 private:
  // The start's faces numbered by one sort of each point's faces (a face
  // index built by lookups cost several times more); the first tetrahedron
  // of a face takes its first side, the last its second.
  void link_all() {
    const std::size_t count = mesh_.tetrahedrons.size();
    std::uint32_t largest = 0;
    for (std::uint32_t t = 0; t < count; ++t) {
      for (const std::uint32_t c : mesh_.tetrahedrons[t]) {
        around_[c].push_back(t);
        largest = std::max(largest, c);
      }
    }
    faces_of_.resize(count);
    containers::face_groups::for_each_face_group(
        count, largest, [&](std::size_t t) -> const Corners& { return mesh_.tetrahedrons[t]; },
        [&](std::span<const containers::face_groups::FaceSlot> group) {
          const auto face = static_cast<std::uint32_t>(sides_.size());
          sides_.push_back({group.front().tetrahedron, group.size() > 1 ? group.back().tetrahedron : kNone});
          for (const auto& slot : group) faces_of_[slot.tetrahedron][slot.face] = face;
          // A face that one tetrahedron alone holds is the cage's.
          if (group.size() == 1) {
            for (const std::uint32_t c : group.front().corners) on_surface_[c] = true;
          }
        });
  }

  // A tetrahedron added later: its faces are those of any tetrahedron ever
  // linked with the same corners, or new.
  void link(std::uint32_t t) {
    const Corners& corners = mesh_.tetrahedrons[t];
    for (const std::uint32_t c : corners) around_[c].push_back(t);
    faces_of_.emplace_back();
    for (int i = 0; i < 4; ++i) {
      const std::uint32_t face = face_number(t, face_key(corners, i));
      faces_of_[t][i] = face;
      Sides& slot = sides_[face];
      (slot[0] == kNone ? slot[0] : slot[1]) = t;
    }
  }

  std::uint32_t face_number(std::uint32_t t, const FaceKey& key) {
    const std::uint32_t* shortest = &key[0];
    for (const std::uint32_t& c : key) {
      if (around_[c].size() < around_[*shortest].size()) shortest = &c;
    }
    for (const std::uint32_t other : around_[*shortest]) {
      if (other == t) continue;
      const Corners& c = mesh_.tetrahedrons[other];
      int missing = -1;
      int found = 0;
      for (int k = 0; k < 4; ++k) {
        if (c[k] == key[0] || c[k] == key[1] || c[k] == key[2]) {
          ++found;
        } else {
          missing = k;
        }
      }
      if (found == 3) return faces_of_[other][missing];
    }
    sides_.push_back({kNone, kNone});
    return static_cast<std::uint32_t>(sides_.size() - 1);
  }

  // The two tetrahedra on a face of a linked tetrahedron.
  Sides& sides(std::uint32_t t, int i) { return sides_[faces_of_[t][i]]; }
  const Sides& sides(std::uint32_t t, int i) const { return sides_[faces_of_[t][i]]; }

  void unlink(std::uint32_t t) {
    for (int i = 0; i < 4; ++i) {
      Sides& slot = sides(t, i);
      (slot[0] == t ? slot[0] : slot[1]) = kNone;
    }
  }

  std::uint32_t neighbour(std::uint32_t t, int i) const {
    const Sides& slot = sides(t, i);
    return slot[0] == t ? slot[1] : slot[0];
  }

  // The tetrahedron with corner i moved to p.
  std::array<Vector3, 4> with_point(const Opening& o, const Vector3& p) const {
    auto corners = corners_of(mesh_.tetrahedrons[o.tetrahedron]);
    corners[o.corner] = p;
    return corners;
  }

  // The tetrahedra around the inner edge (a, b) of tetrahedron t and the
  // ring of their other corners, ordered so that each (a, b, r_i, r_i+1) is
  // an even reordering of its tetrahedron; none when the edge lies on the
  // surface or its shell repeats a point.
  std::optional<std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>>> shell(std::uint32_t t,
                                                                                          std::uint32_t a,
                                                                                          std::uint32_t b) const {
    const Corners& c = mesh_.tetrahedrons[t];
    std::array<std::uint32_t, 2> rest{};
    int n = 0;
    for (const std::uint32_t x : c) {
      if (x != a && x != b) rest[n++] = x;
    }
    // Parity of the reordering (a, b, rest) of c.
    std::array<std::uint32_t, 4> order{a, b, rest[0], rest[1]};
    int swaps = 0;
    std::array<std::uint32_t, 4> work = c;
    for (int i = 0; i < 4; ++i) {
      const int at = static_cast<int>(std::find(work.begin() + i, work.end(), order[i]) - work.begin());
      if (at != i) {
        std::swap(work[i], work[at]);
        ++swaps;
      }
    }
    if (swaps % 2 != 0) std::swap(rest[0], rest[1]);
    std::vector<std::uint32_t> tetrahedra{t};
    std::vector<std::uint32_t> ring{rest[0], rest[1]};
    std::uint32_t current = t;
    while (true) {
      // Across the face (a, b, last) from the current tetrahedron.
      const Corners& cc = mesh_.tetrahedrons[current];
      int opposite = 0;
      while (cc[opposite] == a || cc[opposite] == b || cc[opposite] == ring.back()) ++opposite;
      const std::uint32_t next = neighbour(current, opposite);
      if (next == kNone) return std::nullopt;
      if (next == t) break;
      std::uint32_t other = kNone;
      for (const std::uint32_t x : mesh_.tetrahedrons[next]) {
        if (x != a && x != b && x != ring.back()) other = x;
      }
      if (std::find(ring.begin(), ring.end(), other) != ring.end()) {
        if (other != ring.front()) return std::nullopt;
      }
      tetrahedra.push_back(next);
      current = next;
      if (other == ring.front()) break;
      ring.push_back(other);
    }
    if (tetrahedra.size() != ring.size()) return std::nullopt;
    return std::pair{std::move(tetrahedra), std::move(ring)};
  }

  // Removes an inner edge of the sliver: its shell is replaced by the two
  // fans from one ring point, over the ring's triangles, towards each end of
  // the edge (the best shaped of the fans that pass the refill's test).
  bool remove_an_edge(std::uint32_t flat) {
    static constexpr std::array<std::array<int, 2>, 6> kEdges{{{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}};
    std::optional<std::vector<std::uint32_t>> best_shell;
    std::vector<Corners> best_fans;
    double best_worst = -std::numeric_limits<double>::infinity();
    for (const auto& [i, j] : kEdges) {
      const std::uint32_t a = mesh_.tetrahedrons[flat][i];
      const std::uint32_t b = mesh_.tetrahedrons[flat][j];
      const auto found = shell(flat, a, b);
      if (!found) continue;
      const auto& [tetrahedra, ring] = *found;
      Tally old;
      for (const std::uint32_t t : tetrahedra) old.add(corners_of(mesh_.tetrahedrons[t]));
      const std::size_t n = ring.size();
      for (std::size_t from = 0; from < n; ++from) {
        std::vector<Corners> fans;
        for (std::size_t k = from + 1; k + 1 < from + n; ++k) {
          const std::uint32_t r0 = ring[from];
          const std::uint32_t r1 = ring[k % n];
          const std::uint32_t r2 = ring[(k + 1) % n];
          fans.push_back({r0, r1, r2, b});
          fans.push_back({r0, r2, r1, a});
        }
        Tally made;
        bool valid = true;
        for (const Corners& t : fans) {
          const auto p = corners_of(t);
          if (geometry::exact_orientation::orientation_sign(p[0], p[1], p[2], p[3]) >= 0) {
            valid = false;
            break;
          }
          made.add(p);
        }
        if (!valid || !(made.invalid < old.invalid && made.worst > std::min(old.worst, kFairShape))) continue;
        if (!(made.worst > best_worst)) continue;
        best_shell = tetrahedra;
        best_fans = std::move(fans);
        best_worst = made.worst;
      }
    }
    if (!best_shell) return false;
    for (const std::uint32_t t : *best_shell) {
      unlink(t);
      alive_[t] = false;
    }
    for (const Corners& t : best_fans) add(t);
    return true;
  }

  void add(const Corners& t) {
    mesh_.tetrahedrons.push_back(t);
    alive_.push_back(true);
    link(static_cast<std::uint32_t>(mesh_.tetrahedrons.size() - 1));
  }

  // Takes in every tetrahedron around an edge that the hole's faces meet
  // other than twice, so that its boundary closes around it again.
  void close_around_edges(std::vector<std::uint32_t>& hole, std::set<std::uint32_t>& carved) const {
    std::vector<Edge> edges;
    for (int round = 0; round < kClosingRounds; ++round) {
      edges.clear();
      for (const std::uint32_t t : hole) {
        for (int i = 0; i < 4; ++i) {
          if (carved.contains(neighbour(t, i))) continue;
          add_edges(face_key(mesh_.tetrahedrons[t], i), edges);
        }
      }
      bool grown = false;
      for_each_edge_count(edges, [&](const Edge& edge, std::size_t count) {
        if (count == 2) return;
        for (const std::uint32_t t : around_[edge[0]]) {
          const auto& c = mesh_.tetrahedrons[t];
          if (!alive_[t] || std::find(c.begin(), c.end(), edge[1]) == c.end()) continue;
          if (carved.insert(t).second) {
            hole.push_back(t);
            grown = true;
          }
        }
      });
      if (!grown) return;
    }
  }

  // Grows the hole by the tetrahedra across its faces; false when none is left.
  bool grow_by_faces(std::vector<std::uint32_t>& hole, std::set<std::uint32_t>& carved) const {
    const std::size_t count = hole.size();
    for (std::size_t k = 0; k < count; ++k) {
      for (int i = 0; i < 4; ++i) {
        const std::uint32_t n = neighbour(hole[k], i);
        if (n != kNone && carved.insert(n).second) hole.push_back(n);
      }
    }
    return hole.size() > count;
  }

  bool repair(std::uint32_t flat) {
    if (remove_an_edge(flat)) return true;
    // Slivers that share faces lie in one plane, whose faces point both ways:
    // no single point sees them all unless the whole cluster is carved.
    std::vector<std::uint32_t> cluster{flat};
    std::set<std::uint32_t> in_cluster{flat};
    for (std::size_t k = 0; k < cluster.size(); ++k) {
      // Flat tetrahedra joined by faces beyond the largest hole are no
      // sliver between fair ones but a part of the cage thinner than the
      // rule reaches (a needle, a hair-thin tube): no refill from one point
      // sees such a cluster, and carving it anew from each of its
      // tetrahedra cost minutes for nothing.
      if (cluster.size() > kLargestHole) return false;
      for (int i = 0; i < 4; ++i) {
        const std::uint32_t n = neighbour(cluster[k], i);
        if (n != kNone && !in_cluster.contains(n) && is_target(n)) {
          in_cluster.insert(n);
          cluster.push_back(n);
        }
      }
    }
    // First the cluster with the tetrahedra on its faces: enough where one
    // tetrahedron covers each side of a sliver.
    {
      std::vector<std::uint32_t> hole = cluster;
      std::set<std::uint32_t> carved = in_cluster;
      if (!grow_by_faces(hole, carved)) return false;
      // Then, like a Delaunay cavity, the hole takes in what lies beyond
      // each face its best point does not see, until the point sees all.
      for (int step = 0; step <= kGrowthSteps; ++step) {
        std::vector<std::uint32_t> blockers;
        if (try_refill(hole, carved, &blockers)) return true;
        bool grown = false;
        for (const std::uint32_t t : blockers) {
          if (carved.insert(t).second) {
            hole.push_back(t);
            grown = true;
          }
        }
        if (!grown) break;
        close_around_edges(hole, carved);
      }
    }
    // Where several cover it, their apexes see the plane from different
    // places: carve every tetrahedron around the cluster's points, whose
    // outer faces lie farther away, then wider. Interior points of the
    // cluster go with their tetrahedra, the new point replaces them all.
    std::vector<std::uint32_t> hole = cluster;
    std::set<std::uint32_t> carved = in_cluster;
    std::set<std::uint32_t> corners;
    for (const std::uint32_t t : cluster) corners.insert(mesh_.tetrahedrons[t].begin(), mesh_.tetrahedrons[t].end());
    for (const std::uint32_t c : corners) {
      for (const std::uint32_t t : around_[c]) {
        if (alive_[t] && carved.insert(t).second) hole.push_back(t);
      }
    }
    for (int layer = 0; layer < kLayers; ++layer) {
      if (try_refill(hole, carved)) return true;
      if (!grow_by_faces(hole, carved)) break;
    }
    return last_resort_ && refill_from_held_point(cluster, in_cluster);
  }

  // A cluster lying flat on the cage between two triangulations of the same
  // nearly planar points (a zigzag strip of thin triangles on an end cap)
  // sits under tetrahedra reaching away in many directions, and inner points
  // placed close together near the cage can sit among such tetrahedra too,
  // so a point chosen anew as the hole grows wanders and never sees every
  // face. Here the point is held where it belongs (just above the cluster's
  // cage faces, else amid its inner points), and the hole takes in whatever
  // lies beyond a face it does not see until it sees all; the refill's point
  // is then searched from there.
  bool refill_from_held_point(const std::vector<std::uint32_t>& cluster, const std::set<std::uint32_t>& in_cluster) {
    for (const Vector3& point : held_points(cluster)) {
      std::vector<std::uint32_t> hole = cluster;
      std::set<std::uint32_t> carved = in_cluster;
      if (grow_until_seen(point, hole, carved) && try_refill(hole, carved, nullptr, &point)) return true;
    }
    return false;
  }

  // Points at a few heights above the centre of the cluster's cage faces,
  // or, when it has none, the centre of its inner corners.
  std::vector<Vector3> held_points(const std::vector<std::uint32_t>& cluster) const {
    Vector3 weighted{};
    Vector3 inward{};
    double area = 0.0;
    double size = 0.0;
    std::set<std::uint32_t> inner;
    for (const std::uint32_t t : cluster) {
      size = std::max(size, std::cbrt(longest_cubed(corners_of(mesh_.tetrahedrons[t]))));
      for (const std::uint32_t c : mesh_.tetrahedrons[t]) {
        if (!on_surface_[c]) inner.insert(c);
      }
    }
    for (const std::uint32_t t : cluster) {
      const auto p = corners_of(mesh_.tetrahedrons[t]);
      for (int i = 0; i < 4; ++i) {
        if (neighbour(t, i) != kNone) continue;
        const Vector3& a = p[(i + 1) % 4];
        const Vector3& b = p[(i + 2) % 4];
        const Vector3& c = p[(i + 3) % 4];
        Vector3 normal = (b - a).cross(c - a);
        const double twice_area = normal.length();
        if (!(twice_area > 0.0)) continue;
        // Turned inward: the side from which the face's fan is valid.
        if (!(value(with_point({t, i}, a + normal * (size / twice_area))) < 0.0)) normal = normal * -1.0;
        weighted = weighted + (a + b + c) * (twice_area / 6.0);
        inward = inward + normal * 0.5;
        area += 0.5 * twice_area;
      }
    }
    std::vector<Vector3> points;
    if (area > 0.0 && inward.length() > 0.0) {
      const Vector3 centre = weighted * (1.0 / area);
      const Vector3 up = inward * (1.0 / inward.length());
      for (const double share : kAboveShares) points.push_back(centre + up * (share * size));
    } else if (!inner.empty()) {
      Vector3 centre{};
      for (const std::uint32_t c : inner) centre = centre + mesh_.positions[c];
      points.push_back(centre * (1.0 / double(inner.size())));
    }
    return points;
  }

  // Grows the hole by the tetrahedra beyond the faces from which `point`
  // makes no tetrahedron below the rule; false when a cage face is one of
  // them or the hole grows too large.
  bool grow_until_seen(const Vector3& point, std::vector<std::uint32_t>& hole, std::set<std::uint32_t>& carved) const {
    for (int step = 0; step < kSeeingSteps && hole.size() < kLargestHole; ++step) {
      std::vector<std::uint32_t> blockers;
      for (const std::uint32_t t : hole) {
        for (int i = 0; i < 4; ++i) {
          const std::uint32_t beyond = neighbour(t, i);
          if (carved.contains(beyond)) continue;
          const auto p = with_point({t, i}, point);
          if (geometry::exact_orientation::orientation_sign(p[0], p[1], p[2], p[3]) < 0 && value(p) < kValidBelow) {
            continue;
          }
          if (beyond == kNone) return false;
          blockers.push_back(beyond);
        }
      }
      if (blockers.empty()) return true;
      for (const std::uint32_t t : blockers) {
        if (carved.insert(t).second) hole.push_back(t);
      }
      close_around_edges(hole, carved);
    }
    return false;
  }

  // The hole's faces towards the rest of the mesh or the outside, when they
  // close around it (each edge on exactly two) and reach every surface point
  // of the hole, so the refill loses no cage point (interior points it does
  // not reach are dropped).
  std::optional<std::vector<Opening>> openings_of(const std::vector<std::uint32_t>& hole,
                                                  const std::set<std::uint32_t>& carved) const {
    std::vector<Opening> openings;
    std::vector<Edge> edges;
    std::vector<std::uint32_t> reached;
    for (const std::uint32_t t : hole) {
      for (int i = 0; i < 4; ++i) {
        if (carved.contains(neighbour(t, i))) continue;
        openings.push_back({t, i});
        const FaceKey f = face_key(mesh_.tetrahedrons[t], i);
        add_edges(f, edges);
        reached.insert(reached.end(), f.begin(), f.end());
      }
    }
    bool closed = true;
    for_each_edge_count(edges, [&](const Edge&, std::size_t count) { closed = closed && count == 2; });
    if (!closed) return std::nullopt;
    std::sort(reached.begin(), reached.end());
    for (const std::uint32_t t : hole) {
      for (const std::uint32_t c : mesh_.tetrahedrons[t]) {
        if (on_surface_[c] && !std::binary_search(reached.begin(), reached.end(), c)) return std::nullopt;
      }
    }
    return openings;
  }

  // The new point for the hole: see refill_point, started from the centres
  // of the carved tetrahedra, of their corners and of their volume, and
  // from `start` when given.
  Vector3 best_point(const std::vector<std::uint32_t>& hole, const std::vector<Opening>& openings,
                     const Vector3* start) {
    // A repair that failed is tried again on the next sweep, mostly on the
    // very same holes. The point depends only on the hole's tetrahedra in
    // their order (alive, so their openings are the same faces) and the
    // start, so it is searched once per hole.
    PointKey key{hole, start != nullptr, {}};
    if (start != nullptr) {
      key.start = {std::bit_cast<std::uint64_t>(start->x), std::bit_cast<std::uint64_t>(start->y),
                   std::bit_cast<std::uint64_t>(start->z)};
    }
    const auto [known, fresh] = points_.try_emplace(std::move(key));
    if (!fresh) return known->second;
    known->second = search_point(hole, openings, start);
    return known->second;
  }

  Vector3 search_point(const std::vector<std::uint32_t>& hole, const std::vector<Opening>& openings,
                       const Vector3* start) const {
    std::vector<Vector3> starts;
    if (start != nullptr) starts.push_back(*start);
    Vector3 corner_mean{};
    Vector3 weighted{};
    double weight = 0.0;
    double spread = 0.0;
    std::set<std::uint32_t> corners;
    for (const std::uint32_t t : hole) {
      const auto p = corners_of(mesh_.tetrahedrons[t]);
      const Vector3 centre = (p[0] + p[1] + p[2] + p[3]) * 0.25;
      starts.push_back(centre);
      const double volume = std::max(0.0, -value(p));
      weighted = weighted + centre * volume;
      weight += volume;
      spread = std::max(spread, std::cbrt(longest_cubed(p)));
      corners.insert(mesh_.tetrahedrons[t].begin(), mesh_.tetrahedrons[t].end());
    }
    for (const std::uint32_t c : corners) corner_mean = corner_mean + mesh_.positions[c];
    starts.push_back(corner_mean * (1.0 / double(corners.size())));
    if (weight > 0.0) starts.push_back(weighted * (1.0 / weight));
    std::vector<Fan> fans;
    fans.reserve(openings.size());
    for (const Opening& o : openings) fans.push_back({corners_of(mesh_.tetrahedrons[o.tetrahedron]), o.corner});
    return refill_point(fans, std::move(starts), corner_mean * (1.0 / double(corners.size())), spread);
  }

  // Refills the hole from its best point (searched from `start` too, when
  // given) when that passes; otherwise, when asked, lists the tetrahedra
  // beyond the openings that the point does not see well enough.
  bool try_refill(const std::vector<std::uint32_t>& hole, const std::set<std::uint32_t>& carved,
                  std::vector<std::uint32_t>* blockers = nullptr, const Vector3* start = nullptr) {
    const auto openings = openings_of(hole, carved);
    if (!openings) return false;
    Tally old;
    for (const std::uint32_t t : hole) old.add(corners_of(mesh_.tetrahedrons[t]));
    const Vector3 point = best_point(hole, *openings, start);
    if (blockers != nullptr) {
      for (const Opening& o : *openings) {
        const std::uint32_t beyond = neighbour(o.tetrahedron, o.corner);
        if (beyond != kNone && !(value(with_point(o, point)) < kValidBelow)) blockers->push_back(beyond);
      }
    }
    Tally made;
    for (const Opening& o : *openings) {
      const auto p = with_point(o, point);
      if (geometry::exact_orientation::orientation_sign(p[0], p[1], p[2], p[3]) >= 0) return false;
      made.add(p);
    }
    const double fair = std::min(old.worst, kFairShape);
    const bool better = made.invalid < old.invalid && made.worst > fair;
    // Only a last-resort refill is judged by its smallest angle.
    const auto keeps_angle = [&] {
      double new_angle = std::numeric_limits<double>::infinity();
      for (const Opening& o : *openings) new_angle = std::min(new_angle, smallest_dihedral(with_point(o, point)));
      return new_angle >= smallest_angle();
    };
    const bool clears = !better && last_resort_ && made.invalid == 0 && old.invalid > 0 &&
                        made.worst > kLastResortShare * fair && keeps_angle();
    if (!better && !clears) return false;

    const auto index = static_cast<std::uint32_t>(mesh_.positions.size());
    mesh_.positions.push_back(point);
    around_.emplace_back();
    on_surface_.push_back(false);
    for (const std::uint32_t t : hole) {
      unlink(t);
      alive_[t] = false;
    }
    for (const Opening& o : *openings) {
      Corners c = mesh_.tetrahedrons[o.tetrahedron];
      c[o.corner] = index;
      add(c);
    }
    return true;
  }

  // The mesh's smallest dihedral angle when the last-resort sweep started.
  double smallest_angle() {
    if (!smallest_angle_) {
      double smallest = std::numeric_limits<double>::infinity();
      for (std::uint32_t t = 0; t < alive_at_last_resort_.size(); ++t) {
        if (!alive_at_last_resort_[t]) continue;
        smallest = std::min(smallest, smallest_dihedral(corners_of(mesh_.tetrahedrons[t])));
      }
      smallest_angle_ = smallest;
    }
    return *smallest_angle_;
  }

  // A hole (its tetrahedra in order) and the start its point was sought from.
  struct PointKey {
    std::vector<std::uint32_t> hole;
    bool started;
    std::array<std::uint64_t, 3> start;  // the bits of its coordinates
    auto operator<=>(const PointKey&) const = default;
  };

  TetrahedralMesh& mesh_;
  const CancelFlag& cancel_;
  std::vector<bool> alive_;
  // The points found for holes, which dead tetrahedra never match again.
  std::map<PointKey, Vector3> points_;
  // The tetrahedra on each face, by face number, and each tetrahedron's
  // face numbers (opposite its corners in turn).
  std::vector<Sides> sides_;
  std::vector<std::array<std::uint32_t, 4>> faces_of_;
  // The tetrahedra each point was ever a corner of (dead ones included).
  std::vector<std::vector<std::uint32_t>> around_;
  std::vector<bool> on_surface_;
  // Whether the repairs of the last sweeps are open, the tetrahedra alive
  // when they start, and their smallest dihedral angle, which the refills
  // keep (once measured).
  bool last_resort_ = false;
  std::vector<bool> alive_at_last_resort_;
  std::optional<double> smallest_angle_;
  // Whether the median tetrahedron lies far below the rule, so that small
  // tetrahedra are local faults rather than the scale of the whole cage.
  bool small_ones_go_ = false;
};

}  // namespace

bool remove_flat_tetrahedra(TetrahedralMesh& mesh, const CancelFlag& cancel) {
  const auto any_below = std::any_of(mesh.tetrahedrons.begin(), mesh.tetrahedrons.end(), [&](const Corners& c) {
    return !(value({mesh.positions[c[0]], mesh.positions[c[1]], mesh.positions[c[2]], mesh.positions[c[3]]}) <
             kValidBelow);
  });
  if (!any_below) return true;
  Refill refill(mesh, cancel);
  return refill.run();
}

}  // namespace vossic::tools::tetrahedralize::flat_tetrahedra
