#include "core/tools/autocage/cage_shape.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/tools/autocage/cage_growth.hpp"
#include "core/tools/autocage/intersections.hpp"

namespace vossic::tools::autocage {
namespace {

// The two faces on a flipped edge turn at most 90° apart (cosine 0), and a
// reshaped face at most 60° from the face or faces it replaces (cosine
// 0.5): nothing folds over; the clearance checks bound how far the cage
// moves.
constexpr double kBentPair = 0.0;
constexpr double kNewFaceTurn = 0.5;
// A change must raise the smallest angle of the faces it touches by this
// much (degrees), so that changes never undo each other.
constexpr double kGain = 0.5;
constexpr int kPasses = 8;
// A thin triangle whose flips and collapses all fail may move one of its
// corners: to where it is or to the mean of its neighbours, pushed out
// along its normal by these multiples of the gap.
constexpr double kPushes[] = {0.0, 1.0, 2.0, 3.0};
constexpr std::uint32_t kRemoved = std::numeric_limits<std::uint32_t>::max();

using Corners = std::array<std::uint32_t, 3>;
using EdgeKey = std::pair<std::uint32_t, std::uint32_t>;

EdgeKey key_of(std::uint32_t a, std::uint32_t b) { return std::minmax(a, b); }

Vector3 unit_normal(const Vector3& a, const Vector3& b, const Vector3& c) {
  const Vector3 n = (b - a).cross(c - a);
  const double length = n.length();
  return length > 0.0 ? n / length : Vector3{};
}

// Whether p lies strictly inside the tetrahedron (a, b, c, d), either turn.
bool inside_tetrahedron(const Vector3& p, const std::array<Vector3, 4>& t) {
  const auto volume = [](const Vector3& w, const Vector3& x, const Vector3& y, const Vector3& z) {
    return (x - w).dot((y - w).cross(z - w));
  };
  const double whole = volume(t[0], t[1], t[2], t[3]);
  if (whole == 0.0) return false;
  const double parts[4] = {volume(p, t[1], t[2], t[3]), volume(t[0], p, t[2], t[3]), volume(t[0], t[1], p, t[3]),
                           volume(t[0], t[1], t[2], p)};
  return std::all_of(std::begin(parts), std::end(parts), [&](double v) { return v * whole > 0.0; });
}

AxisAlignedBoundingBox grown(AxisAlignedBoundingBox box, double by) {
  box.minimum = box.minimum - Vector3{by, by, by};
  box.maximum = box.maximum + Vector3{by, by, by};
  return box;
}

// A change of the cage: faces rewritten (a face set to kRemoved corners is
// dropped) and the tetrahedra the surface sweeps through on the way.
struct Change {
  std::vector<std::pair<std::uint32_t, Corners>> faces;
  std::vector<std::array<std::uint32_t, 4>> swept;
  double smallest = 0.0;  // the smallest angle of the rewritten faces
  std::optional<std::uint32_t> gone, added;  // a vertex the change drops or brings in
};

// The box a cage's grids span: that of its positions, grown by room for
// the corner moves (the farthest push is three gaps), or a unit box for a
// cage without positions. Anything beyond it falls in the border cells.
AxisAlignedBoundingBox grid_box(const triangle_mesh::TriangleMesh& cage, double gap) {
  if (cage.positions.empty()) return {Vector3{}, Vector3{1.0, 1.0, 1.0}};
  return grown(box_of(cage.positions), 4.0 * gap);
}

// About one cell per face along each axis of a cage's grids: a closed
// surface meets some n² of the n³ cells, a few faces to a cell.
std::size_t grid_cells(const triangle_mesh::TriangleMesh& cage) {
  constexpr std::size_t kMaxCells = 64;
  const double t = std::ceil(std::cbrt(static_cast<double>(cage.triangles.size())));
  return cells_per_axis_from(t, 0.0, kMaxCells);
}

class Shaper {
 public:
  Shaper(triangle_mesh::TriangleMesh& cage, const InputSurface& surface, double gap)
      : cage_(cage),
        surface_(surface),
        gap_(gap),
        live_(cage.positions.size(), true),
        face_grid_(grid_box(cage, gap), grid_cells(cage)),
        vertex_grid_(grid_box(cage, gap), grid_cells(cage)) {
    for (std::uint32_t v = 0; v < cage_.positions.size(); ++v) index_vertex(v);
    for (std::uint32_t f = 0; f < cage_.triangles.size(); ++f) link(f);
  }

  // One pass over the faces in order: each thin face takes the best flip of
  // one of its edges, else the best collapse of one; true when one was made.
  bool pass() {
    bool changed = false;
    for (std::uint32_t f = 0; f < cage_.triangles.size(); ++f) {
      if (removed(f) || angle_of(cage_.triangles[f]) >= kThinTriangleAngle) continue;
      std::optional<Change> best;
      const auto offer = [&](std::optional<Change> change) {
        if (change && (!best || change->smallest > best->smallest)) best = std::move(change);
      };
      for (int i = 0; i < 3; ++i) offer(flip(f, i));
      if (!best) {
        for (int i = 0; i < 3; ++i) {
          const Corners& t = cage_.triangles[f];
          offer(collapse(t[i], t[(i + 1) % 3]));
          offer(collapse(t[(i + 1) % 3], t[i]));
        }
      }
      if (!best) {
        const Corners t = cage_.triangles[f];
        for (std::uint32_t v : t) {
          for (const Vector3& p : move_targets(v)) offer(move(v, p));
        }
      }
      if (best) {
        apply(*best);
        changed = true;
      }
    }
    return changed;
  }

  // One pass over the edges of the faces in order: each edge whose inner
  // angle is thin takes the flip, collapse or corner move that opens the
  // edges around it most, without making a thin triangle; true when one
  // was made.
  bool fold_pass() {
    bool changed = false;
    for (std::uint32_t f = 0; f < cage_.triangles.size(); ++f) {
      for (int i = 0; i < 3 && !removed(f); ++i) {
        const Corners t = cage_.triangles[f];
        const std::uint32_t a = t[i], b = t[(i + 1) % 3];
        if (inner_dihedral(a, b) >= kThinFoldAngle) continue;
        std::optional<Change> best;
        LocalShape best_shape;
        const auto offer = [&](std::optional<Change> change) {
          if (!change) return;
          const LocalShape before = local_shape(*change);
          const LocalShape after = tried(*change);
          if (after.dihedral < before.dihedral + kGain ||
              after.angle < std::min(before.angle, kThinTriangleAngle)) {
            return;
          }
          if (!best || after.dihedral > best_shape.dihedral) {
            best = std::move(change);
            best_shape = after;
          }
        };
        offer(flip(f, i, true));
        offer(collapse(a, b, true));
        offer(collapse(b, a, true));
        std::vector<std::uint32_t> corners{a, b};
        for (std::uint32_t g : faces_of_edge_.at(key_of(a, b))) {
          for (std::uint32_t w : cage_.triangles[g]) {
            if (w != a && w != b) corners.push_back(w);
          }
        }
        for (std::uint32_t v : corners) {
          for (const Vector3& p : move_targets(v)) offer(move(v, p, true));
        }
        if (best) {
          apply(*best);
          changed = true;
        }
      }
    }
    return changed;
  }

  // Drops the removed faces and the vertices no face uses, keeping the order
  // of the rest.
  void compact() {
    std::vector<std::uint32_t> place(cage_.positions.size(), kRemoved);
    std::vector<Corners> kept;
    for (const Corners& t : cage_.triangles) {
      if (t[0] == kRemoved) continue;
      kept.push_back(t);
      for (std::uint32_t v : t) place[v] = 0;
    }
    std::vector<Vector3> positions;
    for (std::uint32_t v = 0; v < cage_.positions.size(); ++v) {
      if (place[v] == kRemoved) continue;
      place[v] = static_cast<std::uint32_t>(positions.size());
      positions.push_back(cage_.positions[v]);
    }
    for (Corners& t : kept) {
      for (std::uint32_t& v : t) v = place[v];
    }
    cage_.positions = std::move(positions);
    cage_.triangles = std::move(kept);
  }

 private:
  const Vector3& at(std::uint32_t v) const { return cage_.positions[v]; }
  bool removed(std::uint32_t f) const { return cage_.triangles[f][0] == kRemoved; }
  double angle_of(const Corners& t) const { return smallest_angle(at(t[0]), at(t[1]), at(t[2])); }
  Vector3 normal_of(const Corners& t) const { return unit_normal(at(t[0]), at(t[1]), at(t[2])); }

  void link(std::uint32_t f) {
    const Corners& t = cage_.triangles[f];
    for (int i = 0; i < 3; ++i) faces_of_edge_[key_of(t[i], t[(i + 1) % 3])].push_back(f);
    for (std::uint32_t v : t) {
      if (v >= faces_of_vertex_.size()) faces_of_vertex_.resize(v + 1);
      std::vector<std::uint32_t>& faces = faces_of_vertex_[v];
      const auto place = std::lower_bound(faces.begin(), faces.end(), f);
      if (place == faces.end() || *place != f) faces.insert(place, f);
    }
    index_face(f, true);
  }

  void unlink(std::uint32_t f) {
    const Corners& t = cage_.triangles[f];
    for (int i = 0; i < 3; ++i) {
      const auto edge = faces_of_edge_.find(key_of(t[i], t[(i + 1) % 3]));
      std::erase(edge->second, f);
      if (edge->second.empty()) faces_of_edge_.erase(edge);
    }
    for (std::uint32_t v : t) std::erase(faces_of_vertex_[v], f);
    index_face(f, false);
  }

  // The live faces with corner v, in face order.
  std::span<const std::uint32_t> faces_of_vertex(std::uint32_t v) const {
    if (v >= faces_of_vertex_.size()) return {};
    return faces_of_vertex_[v];
  }

  // The grids answer "which faces or corners may be near" in place of a
  // scan of the whole cage, which made every tried change cost as much as
  // the cage has faces. They hold a superset of the faces whose boxes meet
  // a query box, so the checks find what the scans found. A box the grids
  // cannot place (a corner not finite, or beyond the range of a cell
  // number) turns them off for good and the scans are back.
  bool placeable(const AxisAlignedBoundingBox& box) const {
    return face_grid_.addresses(box.minimum) && face_grid_.addresses(box.maximum);
  }

  void index_face(std::uint32_t f, bool in) {
    if (!indexed_) return;
    const Corners& t = cage_.triangles[f];
    file(face_grid_, f, box_of(Triangle{at(t[0]), at(t[1]), at(t[2])}), in);
  }

  void index_vertex(std::uint32_t v, bool in = true) {
    if (indexed_) file(vertex_grid_, v, AxisAlignedBoundingBox{at(v), at(v)}, in);
  }

  // Enters (or takes out) an item of one grid under its box.
  void file(UniformGrid& grid, std::uint32_t item, const AxisAlignedBoundingBox& box, bool in) {
    if (!placeable(box)) {
      indexed_ = false;
    } else if (in) {
      grid.insert(item, box);
    } else {
      grid.remove(item, box);
    }
  }

  std::vector<std::size_t> faces_near(const AxisAlignedBoundingBox& box) const {
    return near(face_grid_, box, cage_.triangles.size());
  }

  std::vector<std::size_t> vertices_near(const AxisAlignedBoundingBox& box) const {
    return near(vertex_grid_, box, cage_.positions.size());
  }

  // The items of a grid whose boxes may meet `box`, or all `count` of them
  // when the grids are off.
  std::vector<std::size_t> near(const UniformGrid& grid, const AxisAlignedBoundingBox& box,
                                std::size_t count) const {
    if (indexed_ && placeable(box)) return grid.query(box);
    std::vector<std::size_t> all(count);
    for (std::size_t i = 0; i < count; ++i) all[i] = i;
    return all;
  }

  // Flips the edge from corner i of face f: (a, b, c) and its neighbour
  // (b, a, d) become (c, a, d) and (d, b, c).
  std::optional<Change> flip(std::uint32_t f, int i, bool fold = false) const {
    const Corners& t = cage_.triangles[f];
    const std::uint32_t a = t[i], b = t[(i + 1) % 3], c = t[(i + 2) % 3];
    const auto on_edge = faces_of_edge_.find(key_of(a, b));
    if (on_edge == faces_of_edge_.end() || on_edge->second.size() != 2) return std::nullopt;
    const std::uint32_t g = on_edge->second[0] == f ? on_edge->second[1] : on_edge->second[0];
    const Corners& u = cage_.triangles[g];
    int j = 0;
    while (j < 3 && !(u[j] == b && u[(j + 1) % 3] == a)) ++j;
    if (j == 3) return std::nullopt;
    const std::uint32_t d = u[(j + 2) % 3];
    if (c == d || faces_of_edge_.contains(key_of(c, d))) return std::nullopt;
    const Corners first{c, a, d};
    const Corners second{d, b, c};
    const double after = std::min(angle_of(first), angle_of(second));
    const Vector3 n1 = normal_of(t);
    const Vector3 n2 = normal_of(u);
    if (fold) {
      // Opening a fold cuts the tetrahedron (a, b, c, d) off the inside: each
      // far corner must lie inside the other face's plane.
      if ((at(d) - at(a)).dot(n1) >= 0.0 || (at(c) - at(a)).dot(n2) >= 0.0) return std::nullopt;
      Change change{{{f, first}, {g, second}}, {{a, b, c, d}}, after, std::nullopt, std::nullopt};
      if (!keeps_clear(change)) return std::nullopt;
      return change;
    }
    if (after < std::min(angle_of(t), angle_of(u)) + kGain) return std::nullopt;
    if (n1.dot(n2) < kBentPair) return std::nullopt;
    const Vector3 mean = (n1 + n2) / (n1 + n2).length();
    if (normal_of(first).dot(mean) < kNewFaceTurn || normal_of(second).dot(mean) < kNewFaceTurn) return std::nullopt;
    Change change{{{f, first}, {g, second}}, {{a, b, c, d}}, after, std::nullopt, std::nullopt};
    if (!keeps_clear(change)) return std::nullopt;
    return change;
  }

  // Moves vertex `from` onto vertex `to` along their edge: the two faces on
  // the edge go, every other face of `from` takes `to` instead.
  std::optional<Change> collapse(std::uint32_t from, std::uint32_t to, bool fold = false) const {
    const auto on_edge = faces_of_edge_.find(key_of(from, to));
    if (on_edge == faces_of_edge_.end() || on_edge->second.size() != 2) return std::nullopt;
    const std::vector<std::uint32_t> around_from = faces_around(from);
    const std::vector<std::uint32_t> around_to = faces_around(to);
    // The ends may share only the two vertices opposite their edge, or the
    // cage would pinch; and each must keep three faces.
    const auto neighbours = [&](std::uint32_t v, std::span<const std::uint32_t> faces) {
      std::vector<std::uint32_t> result;
      for (std::uint32_t f : faces) {
        for (std::uint32_t w : cage_.triangles[f]) {
          if (w != v) result.push_back(w);
        }
      }
      std::sort(result.begin(), result.end());
      result.erase(std::unique(result.begin(), result.end()), result.end());
      return result;
    };
    const std::vector<std::uint32_t> near_from = neighbours(from, around_from);
    const std::vector<std::uint32_t> near_to = neighbours(to, around_to);
    std::vector<std::uint32_t> shared;
    std::set_intersection(near_from.begin(), near_from.end(), near_to.begin(), near_to.end(),
                          std::back_inserter(shared));
    if (shared.size() != 2 || around_from.size() < 4 || around_to.size() < 4) return std::nullopt;
    // the vertices opposite the edge lose a face each and must keep three
    for (std::uint32_t v : shared) {
      if (faces_of_vertex(v).size() < 4) return std::nullopt;
    }
    double before = std::numeric_limits<double>::infinity();
    for (std::uint32_t f : around_from) before = std::min(before, angle_of(cage_.triangles[f]));
    for (std::uint32_t f : around_to) before = std::min(before, angle_of(cage_.triangles[f]));
    Change change;
    change.smallest = std::numeric_limits<double>::infinity();
    for (std::uint32_t f : around_from) {
      Corners t = cage_.triangles[f];
      if (std::find(t.begin(), t.end(), to) != t.end()) {
        change.faces.push_back({f, {kRemoved, kRemoved, kRemoved}});
        continue;
      }
      const Corners old = t;
      std::replace(t.begin(), t.end(), from, to);
      if (normal_of(t).dot(normal_of(old)) < kNewFaceTurn) return std::nullopt;
      change.smallest = std::min(change.smallest, angle_of(t));
      change.faces.push_back({f, t});
      change.swept.push_back({old[0], old[1], old[2], to});
    }
    for (std::uint32_t f : around_to) {
      const Corners& t = cage_.triangles[f];
      if (std::find(t.begin(), t.end(), from) == t.end()) change.smallest = std::min(change.smallest, angle_of(t));
    }
    change.gone = from;
    if ((!fold && change.smallest < before + kGain) || !keeps_clear(change)) return std::nullopt;
    return change;
  }

  // The rewritten faces keep the gap from the input and cross no other
  // face, and no input or cage corner lies in the swept tetrahedra.
  bool keeps_clear(const Change& change) const {
    std::vector<std::uint32_t> touched;
    for (const auto& [f, t] : change.faces) touched.push_back(f);
    for (const auto& [f, t] : change.faces) {
      if (t[0] == kRemoved) continue;
      const Triangle n{at(t[0]), at(t[1]), at(t[2])};
      const AxisAlignedBoundingBox box = box_of(n);
      std::optional<TriangleFrame> frame;
      for (std::size_t s : surface_.near(grown(box, gap_))) {
        if (box.apart(surface_.boxes[s], gap_ + kBoxTestMargin)) continue;
        if (!frame) frame = TriangleFrame::of(n);
        if (gap_violation(n, *frame, surface_.triangles[s], surface_.frames[s], gap_)) return false;
      }
      for (std::size_t h : faces_near(grown(box, kBoxTestMargin))) {
        if (removed(h) || std::find(touched.begin(), touched.end(), h) != touched.end()) continue;
        if (crosses(t, cage_.triangles[h])) return false;
      }
      for (const auto& [g, u] : change.faces) {
        if (g != f && u[0] != kRemoved && crosses(t, u)) return false;
      }
    }
    for (const std::array<std::uint32_t, 4>& ids : change.swept) {
      const std::array<Vector3, 4> tetrahedron{at(ids[0]), at(ids[1]), at(ids[2]), at(ids[3])};
      const AxisAlignedBoundingBox around = box_of(tetrahedron);
      const auto enclosed = [&](const Vector3& p) {
        return around.squared_distance(p) == 0.0 && inside_tetrahedron(p, tetrahedron);
      };
      for (std::size_t s : surface_.near(around)) {
        for (const Vector3& p : surface_.triangles[s]) {
          if (enclosed(p)) return false;
        }
      }
      for (std::size_t v : vertices_near(around)) {
        if (live_[v] && std::find(ids.begin(), ids.end(), v) == ids.end() && enclosed(at(v))) return false;
      }
    }
    return true;
  }

  // Whether face t crosses face u other than at the corners they share.
  bool crosses(const Corners& t, const Corners& u) const {
    const Triangle n{at(t[0]), at(t[1]), at(t[2])};
    const Triangle other{at(u[0]), at(u[1]), at(u[2])};
    if (box_of(n).apart(box_of(other), kBoxTestMargin)) {
      return false;
    }
    int shared = 0;
    for (int c = 0; c < 3; ++c) {
      if (std::find(u.begin(), u.end(), t[c]) != u.end()) shared |= 1 << c;
    }
    const std::optional<Triangle> tested = kept_off_shared_corners(n, shared);
    return tested && triangles_intersect(*tested, other).has_value();
  }

  void set_faces(const Change& change) {
    for (const auto& [f, t] : change.faces) {
      if (!removed(f)) unlink(f);
    }
    for (const auto& [f, t] : change.faces) {
      cage_.triangles[f] = t;
      if (t[0] != kRemoved) link(f);
    }
  }

  void apply(const Change& change) {
    set_faces(change);
    if (change.gone) {
      live_[*change.gone] = false;
      index_vertex(*change.gone, false);
    }
    if (change.added) {
      live_[*change.added] = true;
      index_vertex(*change.added);
    }
  }

  // The angle inside the cage between the two faces at edge (a, b), in
  // degrees: above 180 at a reflex edge, 360 unless two faces share it.
  double inner_dihedral(std::uint32_t a, std::uint32_t b) const {
    const auto on_edge = faces_of_edge_.find(key_of(a, b));
    if (on_edge == faces_of_edge_.end() || on_edge->second.size() != 2) return 360.0;
    const Vector3 axis = at(b) - at(a);
    const double axis2 = axis.dot(axis);
    if (!(axis2 > 0.0)) return 0.0;
    std::array<Vector3, 2> towards, normal;
    for (int k = 0; k < 2; ++k) {
      const Corners& t = cage_.triangles[on_edge->second[k]];
      const std::uint32_t far = t[0] != a && t[0] != b ? t[0] : (t[1] != a && t[1] != b ? t[1] : t[2]);
      const Vector3 v = at(far) - at(a);
      towards[k] = v - axis * (v.dot(axis) / axis2);
      normal[k] = (at(t[1]) - at(t[0])).cross(at(t[2]) - at(t[0]));
    }
    const double lengths = std::sqrt(towards[0].dot(towards[0]) * towards[1].dot(towards[1]));
    if (!(lengths > 0.0)) return 0.0;
    const double angle =
        std::acos(std::clamp(towards[0].dot(towards[1]) / lengths, -1.0, 1.0)) * 180.0 / std::numbers::pi;
    return towards[1].dot(normal[0]) > 0.0 ? 360.0 - angle : angle;
  }

  // The smallest inner angle at the edges of a change's faces and the
  // smallest angle of those faces, as the cage stands.
  struct LocalShape {
    double dihedral = 360.0;
    double angle = 180.0;
  };
  LocalShape local_shape(const Change& change) const {
    LocalShape shape;
    for (const auto& [f, t] : change.faces) {
      const Corners& now = cage_.triangles[f];
      if (now[0] == kRemoved) continue;
      shape.angle = std::min(shape.angle, angle_of(now));
      for (int i = 0; i < 3; ++i) shape.dihedral = std::min(shape.dihedral, inner_dihedral(now[i], now[(i + 1) % 3]));
    }
    return shape;
  }

  // The local shape the cage would have after a change.
  LocalShape tried(const Change& change) {
    Change back;
    for (const auto& [f, t] : change.faces) back.faces.push_back({f, cage_.triangles[f]});
    set_faces(change);
    const LocalShape after = local_shape(change);
    set_faces(back);
    return after;
  }

  // The faces around a vertex, in face order.
  std::vector<std::uint32_t> faces_around(std::uint32_t v) const {
    const std::span<const std::uint32_t> faces = faces_of_vertex(v);
    return {faces.begin(), faces.end()};
  }

  // Where a corner may move: where it is and the mean of its neighbours,
  // each pushed out along the mean normal of its faces.
  std::vector<Vector3> move_targets(std::uint32_t v) const {
    Vector3 normal{}, mean{};
    std::vector<std::uint32_t> neighbours;
    for (std::uint32_t f : faces_around(v)) {
      normal = normal + normal_of(cage_.triangles[f]);
      for (std::uint32_t w : cage_.triangles[f]) {
        if (w != v && std::find(neighbours.begin(), neighbours.end(), w) == neighbours.end()) neighbours.push_back(w);
      }
    }
    const double length = normal.length();
    if (!(length > 0.0) || neighbours.empty()) return {};
    normal = normal / length;
    for (std::uint32_t w : neighbours) mean = mean + at(w);
    mean = mean / static_cast<double>(neighbours.size());
    std::vector<Vector3> targets;
    for (double push : kPushes) {
      if (push > 0.0) targets.push_back(at(v) + normal * (push * gap_));
    }
    for (double push : kPushes) targets.push_back(mean + normal * (push * gap_));
    return targets;
  }

  // Moves corner v to p: a new vertex there takes v's place in its faces.
  std::optional<Change> move(std::uint32_t v, const Vector3& p, bool fold = false) {
    const std::vector<std::uint32_t> around = faces_around(v);
    const std::uint32_t w = static_cast<std::uint32_t>(cage_.positions.size());
    cage_.positions.push_back(p);
    live_.push_back(false);
    double before = std::numeric_limits<double>::infinity();
    Change change;
    change.smallest = std::numeric_limits<double>::infinity();
    change.gone = v;
    change.added = w;
    for (std::uint32_t f : around) {
      const Corners& old = cage_.triangles[f];
      Corners t = old;
      std::replace(t.begin(), t.end(), v, w);
      if (normal_of(t).dot(normal_of(old)) < kNewFaceTurn) return std::nullopt;
      before = std::min(before, angle_of(old));
      change.smallest = std::min(change.smallest, angle_of(t));
      change.faces.push_back({f, t});
      change.swept.push_back({old[0], old[1], old[2], w});
    }
    if (around.empty() || (!fold && change.smallest < before + kGain) || !keeps_clear(change)) return std::nullopt;
    return change;
  }

  triangle_mesh::TriangleMesh& cage_;
  const InputSurface& surface_;
  double gap_;
  std::map<EdgeKey, std::vector<std::uint32_t>> faces_of_edge_;
  std::vector<std::vector<std::uint32_t>> faces_of_vertex_;  // per position, ascending
  std::vector<bool> live_;  // per position: a corner of some face
  bool indexed_ = true;     // the grids below are kept and answer queries
  UniformGrid face_grid_;   // the live faces under their boxes
  UniformGrid vertex_grid_; // the live positions
};

}  // namespace

double smallest_angle(const Vector3& a, const Vector3& b, const Vector3& c) {
  const auto angle = [](const Vector3& at, const Vector3& p, const Vector3& q) {
    const Vector3 u = p - at;
    const Vector3 v = q - at;
    return std::atan2(u.cross(v).length(), u.dot(v));
  };
  const double smallest = std::min({angle(a, b, c), angle(b, c, a), angle(c, a, b)});
  return std::isnan(smallest) ? 0.0 : smallest * 180.0 / std::numbers::pi;
}

void reshape_thin_triangles(triangle_mesh::TriangleMesh& cage, const InputSurface& surface, double gap) {
  Shaper shaper(cage, surface, gap);
  for (int pass = 0; pass < kPasses; ++pass) {
    const bool triangles = shaper.pass();
    if (!shaper.fold_pass() && !triangles) break;
  }
  shaper.compact();
}

}  // namespace vossic::tools::autocage
