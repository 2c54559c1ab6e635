#include "core/tools/tetrahedralize/delaunay/face_recovery.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <span>

#include "core/error/internal_fault.hpp"
#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/geometry/exact_orientation.hpp"
#include "core/mesh/orientation.hpp"
#include "core/tools/tetrahedralize/kernel/containers/index_tuple_map.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/exact_triangle_intersection.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/shapes.hpp"

namespace vossic::tools::tetrahedralize::delaunay::face_recovery {
namespace {

using Key = std::array<std::uint32_t, 3>;
using exact_triangle_intersection::clear_of_plane;
using exact_triangle_intersection::OrientationMemo;
using exact_triangle_intersection::PreparedTriangle;
using exact_triangle_intersection::prepared;
using exact_triangle_intersection::segment_meets_triangle;
using exact_triangle_intersection::triangles_cross;

constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();
// A cavity larger than this is not a local repair any more.
constexpr std::size_t kMostCavityTetrahedra = 1024;
// Sweeps over the missing open elements; a recovery can open the way for
// one met earlier.
constexpr int kSweeps = 3;
// A patch around a triangle with missing edges grows this many times by the
// open elements across them, and stays below this size.
constexpr int kPatchWidenings = 3;
constexpr std::size_t kMostPatchTriangles = 16;
// A cone whose smallest dihedral angle is below this and below that of the
// tetrahedra it replaces is refused (a patch's side outside the domain is
// not judged: the cleanup drops it). Between nearly coplanar points of a
// thin wall such a cone stays to the end, flatter than what the front alone
// leaves; refusing every cone flatter than its cavity instead leaves much of
// a thin-walled front open and costs more time. Bench case: Cheese.
constexpr double kFlattestCone = 0.05 * std::numbers::pi / 180.0;

// The faces of a validly oriented tetrahedron, face f opposite corner f, each
// turned so that the opposite corner lies on its positive side.
constexpr std::array<std::array<int, 3>, 4> kInwardFaces{{{1, 2, 3}, {0, 3, 2}, {0, 1, 3}, {0, 2, 1}}};

// Three compares: a library sort of three numbers is a call and a loop.
Key sorted(Key k) {
  if (k[1] < k[0]) std::swap(k[0], k[1]);
  if (k[2] < k[1]) std::swap(k[1], k[2]);
  if (k[1] < k[0]) std::swap(k[0], k[1]);
  return k;
}

// The closed box of a few points, worked inline: the crossing tests take one
// for every face they meet.
template <std::size_t N>
AxisAlignedBoundingBox box_of(const std::array<Vector3, N>& p) {
  AxisAlignedBoundingBox box{p[0], p[0]};
  for (std::size_t i = 1; i < N; ++i) {
    box.minimum = {std::min(box.minimum.x, p[i].x), std::min(box.minimum.y, p[i].y), std::min(box.minimum.z, p[i].z)};
    box.maximum = {std::max(box.maximum.x, p[i].x), std::max(box.maximum.y, p[i].y), std::max(box.maximum.z, p[i].z)};
  }
  return box;
}

struct BoundaryFace {
  Key corners;            // inward: the cavity lies on its positive side
  std::uint32_t outside;  // the tetrahedron beyond it, or kNone
  // The cavity's tetrahedron on it and the face's number there.
  std::uint32_t inside;
  std::int8_t side;
  // Whether a refill's apex makes a valid tetrahedron with it; -1 until
  // asked (a face stays on the boundary through the cavity's growth).
  std::int8_t apex_sees = -1;
};

class Recovery {
 public:
  explicit Recovery(Mesh& mesh) : mesh_(mesh) {
    size_point_rows();
    for (std::uint32_t k = 0; k < mesh.open_elements().size(); ++k) {
      const Key& c = mesh.open_elements()[k].corners;
      open_elements_.insert(sorted(c));
      for (int e = 0; e < 3; ++e) {
        auto [list, fresh] = open_edges_.get_or_insert_with(
            {std::min(c[e], c[(e + 1) % 3]), std::max(c[e], c[(e + 1) % 3])}, [] { return std::vector<std::uint32_t>{}; });
        list->push_back(k);
      }
    }
  }

  // False when the tetrahedra do not form a face-to-face mesh (a face shared
  // by three); nothing is recovered then.
  bool load(const std::vector<Tetrahedron>& tetrahedra) {
    const std::size_t points = around_.size();
    // Room for the cones to come as well (the recoveries add about a third
    // more; bench case: Cheese), and each point's list at its full length:
    // growing them would copy them again and again.
    rows_.reserve(tetrahedra.size() + tetrahedra.size() / 2);
    std::vector<std::uint32_t> uses(points, 0);
    std::vector<std::uint32_t> from(points + 1, 0);
    for (Tetrahedron t : tetrahedra) {
      const int sign = orientation(t);
      if (sign > 0) std::swap(t[2], t[3]);
      rows_.push_back({.corners = t, .oriented = sign != 0, .linked = true});
      for (const PointIndex c : t) ++uses[c];
      for (int f = 0; f < 4; ++f) ++from[sorted(inward_face(t, f))[0] + 1];
    }
    for (std::size_t p = 0; p < points; ++p) around_[p].reserve(uses[p] + uses[p] / 2);
    for (auto* stamps : {&mark_, &judged_at_}) {
      stamps->reserve(rows_.capacity());
      stamps->assign(rows_.size(), 0);
    }
    judged_.reserve(rows_.capacity());
    judged_.assign(rows_.size(), 0);
    for (std::uint32_t k = 0; k < rows_.size(); ++k) {
      for (const PointIndex c : rows_[k].corners) around_[c].push_back(k);
    }
    for (std::size_t p = 0; p < points; ++p) from[p + 1] += from[p];
    return pair_faces(from);
  }

  // The loaded tetrahedra's faces filed by their smallest corner and paired
  // there (a few dozen per point, sorted in place), instead of one face
  // table lookup at a random place per face: the loading is most of the
  // table's use. Tetrahedron numbers rise within a face's holders, as the
  // table fills its slots.
  bool pair_faces(const std::vector<std::uint32_t>& from) {
    struct Held {
      PointIndex second;
      PointIndex third;
      std::uint32_t face;  // 4 k + f: face f of tetrahedron k
    };
    std::vector<Held> held(from.back());
    std::vector<std::uint32_t> next(from.begin(), from.end() - 1);
    for (std::uint32_t k = 0; k < rows_.size(); ++k) {
      for (int f = 0; f < 4; ++f) {
        const Key face = sorted(inward_face(rows_[k].corners, f));
        held[next[face[0]]++] = {face[1], face[2], 4 * k + static_cast<std::uint32_t>(f)};
      }
    }
    const std::size_t points = from.size() - 1;
    loaded_from_.assign(points + 1, 0);
    loaded_.reserve(held.size() / 2 + points);
    for (std::size_t p = 0; p < points; ++p) {
      loaded_from_[p] = static_cast<std::uint32_t>(loaded_.size());
      const auto first = held.begin() + from[p];
      const auto last = held.begin() + from[p + 1];
      std::sort(first, last, [](const Held& a, const Held& b) {
        if (a.second != b.second) return a.second < b.second;
        if (a.third != b.third) return a.third < b.third;
        return a.face < b.face;
      });
      for (auto i = first; i != last;) {
        auto j = i + 1;
        while (j != last && j->second == i->second && j->third == i->third) ++j;
        if (j - i > 2) return false;
        Slots slots{i->face / 4, kNone};
        if (j - i == 2) {
          slots[1] = (i + 1)->face / 4;
          rows_[slots[0]].neighbours[i->face % 4] = slots[1];
          rows_[slots[1]].neighbours[(i + 1)->face % 4] = slots[0];
        }
        loaded_.push_back({i->second, i->third, slots});
        i = j;
      }
    }
    loaded_from_[points] = static_cast<std::uint32_t>(loaded_.size());
    return true;
  }

  std::vector<Tetrahedron> result() const {
    std::vector<Tetrahedron> kept;
    kept.reserve(rows_.size());
    for (std::size_t k = 0; k < rows_.size(); ++k) {
      if (rows_[k].alive) kept.push_back(rows_[k].corners);
    }
    return kept;
  }

  std::size_t recover_all() {
    std::size_t recovered = 0;
    failures_.resize(mesh_.open_elements().size());
    // When each open element was last seen present: it stays so until a
    // kept recovery changes a tetrahedron at one of its corners.
    std::vector<std::uint64_t> present_at(mesh_.open_elements().size(), kNever);
    for (int sweep = 0; sweep < kSweeps; ++sweep) {
      std::size_t now = 0;
      for (std::uint32_t i = 0; i < mesh_.open_elements().size(); ++i) {
        const Key& corners = mesh_.open_elements()[i].corners;
        if (present_at[i] != kNever && unchanged_since(corners, present_at[i])) continue;
        if (face_present(sorted(corners))) {
          present_at[i] = version_;
          continue;
        }
        Memo& failure = failures_[i];
        if (failure.known && unchanged(failure)) continue;
        ++attempt_;
        read_.clear();
        const std::uint64_t version = version_;
        const std::size_t points = mesh_.points().size();
        const bool done = recover_face(corners);
        if (done) ++now;
        failure.known = !done && version_ == version && mesh_.points().size() == points;
        failure.at = version_;
        if (failure.known) failure.read = read_;
      }
      recovered += now;
      if (now == 0) break;
    }
    return recovered;
  }

 private:
  // A recovery that failed and changed nothing fails the same way again
  // until a kept recovery changes a tetrahedron at one of the points it read:
  // it reads only the tetrahedra at those points and the faces and edges
  // among them. The same holds for a patch's crossing search, which every
  // missing triangle of the patch repeats and later sweeps meet again.
  struct Memo {
    bool known = false;
    std::uint64_t at = 0;
    std::vector<PointIndex> read;
  };

  struct CrossingMemo {
    Memo memo;
    std::vector<std::uint32_t> cavity;
  };

  using Slots = std::array<std::uint32_t, 2>;

  struct LoadedFace {
    PointIndex second;
    PointIndex third;
    Slots slots;
  };

  // What is kept per tetrahedron, side by side: a flood or a link reads
  // several of these for a tetrahedron met at random, mostly one cache line.
  struct Row {
    Tetrahedron corners{};
    // The one beyond each face, as the face table holds it.
    std::array<std::uint32_t, 4> neighbours{kNone, kNone, kNone, kNone};
    // Bit f: face f looked up among the open elements; bit 4 + f: it is one.
    std::uint8_t open_faces = 0;
    bool alive = true;
    bool oriented = false;
    // Whether the face table took all four of its faces.
    bool linked = false;
  };

  void size_point_rows() {
    around_.resize(mesh_.points().size() + 1);
    read_mark_.resize(mesh_.points().size() + 1, 0);
    search_mark_.resize(mesh_.points().size() + 1, 0);
    changed_at_.resize(mesh_.points().size() + 1, 0);
  }

  // Whether no kept recovery since `at` changed a tetrahedron at the points.
  bool unchanged_since(std::span<const PointIndex> points, std::uint64_t at) const {
    return std::ranges::all_of(points, [&](PointIndex p) { return changed_at_[p] <= at; });
  }

  bool unchanged(const Memo& memo) const { return unchanged_since(memo.read, memo.at); }

  // What the running recovery reads.
  void read(PointIndex p) {
    if (read_mark_[p] == attempt_) return;
    read_mark_[p] = attempt_;
    read_.push_back(p);
  }

  // What the running search reads, which the recovery reads too.
  void search_reads(PointIndex p) {
    read(p);
    if (search_mark_[p] == stamp_) return;
    search_mark_[p] = stamp_;
    search_read_.push_back(p);
  }

  // A recovery kept: the points of the tetrahedra it removed and added.
  void committed(const std::vector<std::uint32_t>& cavity, std::size_t first) {
    ++version_;
    for (const std::uint32_t k : cavity) {
      for (const PointIndex c : rows_[k].corners) changed_at_[c] = version_;
    }
    for (std::size_t k = first; k < rows_.size(); ++k) {
      for (const PointIndex c : rows_[k].corners) changed_at_[c] = version_;
    }
  }

  // The smallest dihedral angle of the tetrahedra.
  template <typename Range, typename Corners>
  double smallest_angle(const Range& tetrahedra, Corners&& corners_of) const {
    double smallest = std::numeric_limits<double>::infinity();
    for (const auto& t : tetrahedra) {
      const Tetrahedron& c = corners_of(t);
      smallest = std::min(smallest, flat_tetrahedra::smallest_dihedral({mesh_.position(c[0]), mesh_.position(c[1]),
                                                                         mesh_.position(c[2]), mesh_.position(c[3])}));
    }
    return smallest;
  }

  double smallest_angle(const std::vector<Tetrahedron>& tetrahedra) const {
    return smallest_angle(tetrahedra, [](const Tetrahedron& t) -> const Tetrahedron& { return t; });
  }

  double smallest_angle_of(const std::vector<std::uint32_t>& cavity) const {
    return smallest_angle(cavity, [&](std::uint32_t k) -> const Tetrahedron& { return rows_[k].corners; });
  }

  // Whether a cone is flatter than a recovery may make (kFlattestCone).
  bool too_flat(const std::vector<Tetrahedron>& cone, const std::vector<std::uint32_t>& cavity) const {
    const double angle = smallest_angle(cone);
    return angle < kFlattestCone && angle < smallest_angle_of(cavity);
  }

  int orientation(const Tetrahedron& t) const {
    return geometry::exact_orientation::orientation_sign(mesh_.position(t[0]), mesh_.position(t[1]),
                                                         mesh_.position(t[2]), mesh_.position(t[3]));
  }

  bool valid(const Tetrahedron& t) const {
    return valid_at({mesh_.position(t[0]), mesh_.position(t[1]), mesh_.position(t[2]), mesh_.position(t[3])});
  }

  // Validly oriented and below the library's rule for its size.
  static bool valid_at(const std::array<Vector3, 4>& p) {
    if (geometry::exact_orientation::orientation_sign(p[0], p[1], p[2], p[3]) >= 0) return false;
    double longest = 0.0;
    for (int i = 0; i < 4; ++i) {
      for (int j = i + 1; j < 4; ++j) longest = std::max(longest, (p[i] - p[j]).length_squared());
    }
    const double scale = std::min(1.0, longest * std::sqrt(longest));
    return ::vossic::mesh::orientation::orientation_value(p[0], p[1], p[2], p[3]) <
           ::vossic::mesh::orientation::kValidBelow * scale;
  }

  static Key inward_face(const Tetrahedron& t, int f) {
    return {t[kInwardFaces[f][0]], t[kInwardFaces[f][1]], t[kInwardFaces[f][2]]};
  }

  bool add(const Tetrahedron& t, bool oriented) {
    const auto k = static_cast<std::uint32_t>(rows_.size());
    rows_.push_back({.corners = t, .oriented = oriented});
    mark_.push_back(0);
    judged_at_.push_back(0);
    judged_.push_back(0);
    for (int f = 0; f < 4; ++f) {
      const Key face = sorted(inward_face(t, f));
      Slots& slots = slots_or_new(face);
      if (slots[0] == kNone) {
        slots[0] = k;
      } else if (slots[1] == kNone) {
        slots[1] = k;
      } else {
        return false;
      }
      link(slots, face);
    }
    rows_[k].linked = true;
    for (const PointIndex c : t) around_[c].push_back(k);
    return true;
  }

  // Where a face of the loaded tetrahedra is filed, or kNone.
  std::uint32_t loaded_at(const Key& key) const {
    if (key[0] + 1 >= loaded_from_.size()) return kNone;
    for (std::uint32_t i = loaded_from_[key[0]]; i < loaded_from_[key[0] + 1]; ++i) {
      const LoadedFace& face = loaded_[i];
      if (face.second == key[1] && face.third == key[2]) return i;
      if (face.second > key[1]) break;
    }
    return kNone;
  }

  // The tetrahedra holding a face (sorted key), or null for a face never held.
  const Slots* slots_of(const Key& key) const {
    const std::uint32_t i = loaded_at(key);
    return i != kNone ? &loaded_[i].slots : faces_.get(key);
  }

  Slots* slots_of(const Key& key) {
    const std::uint32_t i = loaded_at(key);
    return i != kNone ? &loaded_[i].slots : faces_.get_mut(key);
  }

  Slots& slots_or_new(const Key& key) {
    const std::uint32_t i = loaded_at(key);
    if (i != kNone) return loaded_[i].slots;
    return *faces_.get_or_insert_with(key, [] { return Slots{kNone, kNone}; }).first;
  }

  // Each tetrahedron in a face's slots keeps the other as its neighbour
  // there, so the searches and cavity boundaries read an array, not the
  // face table.
  void link(const Slots& slots, const Key& face) {
    for (int s = 0; s < 2; ++s) {
      const std::uint32_t k = slots[s];
      if (k == kNone) continue;
      const Tetrahedron& t = rows_[k].corners;
      int f = 0;
      while (std::ranges::find(face, t[f]) != face.end()) ++f;
      rows_[k].neighbours[f] = slots[1 - s];
    }
  }

  void remove(std::uint32_t k) {
    rows_[k].alive = false;
    for (int f = 0; f < 4; ++f) {
      const Key face = sorted(inward_face(rows_[k].corners, f));
      Slots& slots = *slots_of(face);
      if (slots[0] == k) slots[0] = kNone;
      if (slots[1] == k) slots[1] = kNone;
      link(slots, face);
    }
  }

  // Whether face f of tetrahedron k is an open element; looked up once.
  bool open_face(std::uint32_t k, int f) {
    std::uint8_t& known = rows_[k].open_faces;
    const auto asked = static_cast<std::uint8_t>(1U << f);
    const auto open = static_cast<std::uint8_t>(16U << f);
    if ((known & asked) == 0) {
      known |= asked;
      if (open_elements_.contains_key(sorted(inward_face(rows_[k].corners, f)))) known |= open;
    }
    return (known & open) != 0;
  }

  // The tetrahedron beyond face f of tetrahedron k, or kNone.
  std::uint32_t across(std::uint32_t k, int f) const {
    if (rows_[k].linked) return rows_[k].neighbours[f];
    // A cone tetrahedron the face table refused holds no row of its own.
    const Slots* slots = slots_of(sorted(inward_face(rows_[k].corners, f)));
    if (slots == nullptr) return kNone;
    return (*slots)[0] == k ? (*slots)[1] : (*slots)[0];
  }

  bool face_present(const Key& key) {
    for (const PointIndex c : key) read(c);
    const Slots* slots = slots_of(key);
    return slots != nullptr && ((*slots)[0] != kNone || (*slots)[1] != kNone);
  }

  bool edge_present(PointIndex a, PointIndex b) {
    read(a);
    for (const std::uint32_t k : around_[a]) {
      if (rows_[k].alive && std::ranges::find(rows_[k].corners, b) != rows_[k].corners.end()) return true;
    }
    return false;
  }

  std::array<Vector3, 3> positions(const Key& corners) const {
    return {mesh_.position(corners[0]), mesh_.position(corners[1]), mesh_.position(corners[2])};
  }

  // The live tetrahedra whose numbers `enters` accepts, found by a flood from the
  // tetrahedra at the given points; empty when they are too many.
  template <typename Enters>
  std::vector<std::uint32_t> crossed(const std::vector<PointIndex>& starts, Enters&& enters) {
    ++stamp_;
    search_read_.clear();
    std::vector<std::uint32_t> found;
    std::vector<std::uint32_t> stack;
    for (const PointIndex p : starts) {
      search_reads(p);
      for (const std::uint32_t k : around_[p]) {
        if (rows_[k].alive && mark_[k] != stamp_) {
          mark_[k] = stamp_;
          for (const PointIndex c : rows_[k].corners) search_reads(c);
          stack.push_back(k);
        }
      }
    }
    while (!stack.empty()) {
      const std::uint32_t k = stack.back();
      stack.pop_back();
      if (!enters(k)) continue;
      found.push_back(k);
      if (found.size() > kMostCavityTetrahedra) return {};
      for (int f = 0; f < 4; ++f) {
        const std::uint32_t n = across(k, f);
        if (n != kNone && mark_[n] != stamp_) {
          mark_[n] = stamp_;
          for (const PointIndex c : rows_[n].corners) search_reads(c);
          stack.push_back(n);
        }
      }
    }
    std::ranges::sort(found);
    return found;
  }

  // Whether face f of tetrahedron k crosses the patch, when the tetrahedron
  // beyond it judged that face in the running search: a face two
  // tetrahedra share is judged once.
  std::optional<bool> judged_beyond(std::uint32_t k, int f) const {
    const std::uint32_t n = across(k, f);
    if (n == kNone || judged_at_[n] != stamp_) return std::nullopt;
    const Tetrahedron& t = rows_[k].corners;
    const Tetrahedron& other = rows_[n].corners;
    // The face is the other's face opposite its corner outside t.
    int g = 0;
    while (g < 3 && std::ranges::find(t, other[g]) != t.end()) ++g;
    if ((judged_[n] & (1U << g)) == 0) return std::nullopt;
    return (judged_[n] & (16U << g)) != 0;
  }

  bool recover_edge(PointIndex a, PointIndex b) {
    const Vector3& pa = mesh_.position(a);
    const Vector3& pb = mesh_.position(b);
    // A face whose box misses the edge's cannot meet it. The exact test
    // does not depend on which way round the face is read, so a face two
    // tetrahedra share is judged once.
    const AxisAlignedBoundingBox edge_box = box_of(std::array<Vector3, 2>{pa, pb});
    const std::vector<std::uint32_t> cavity = crossed({a}, [&](std::uint32_t k) {
      const Tetrahedron& t = rows_[k].corners;
      judged_at_[k] = stamp_;
      std::uint8_t& judged = judged_[k];
      judged = 0;
      for (int f = 0; f < 4; ++f) {
        const std::optional<bool> known = judged_beyond(k, f);
        if (known) {
          if (*known) return true;
          continue;
        }
        judged |= static_cast<std::uint8_t>(1U << f);
        const Key face = inward_face(t, f);
        if (std::ranges::find(face, a) != face.end() || std::ranges::find(face, b) != face.end()) continue;
        const std::array<Vector3, 3> q = positions(face);
        if (box_of(q).overlaps(edge_box) && segment_meets_triangle(pa, pb, q)) {
          judged |= static_cast<std::uint8_t>(16U << f);
          return true;
        }
      }
      return false;
    });
    if (cavity.empty()) return false;
    for (const PointIndex apex : {a, b}) {
      if (refill(cavity, apex, [&] { return edge_present(a, b); })) return true;
    }
    return false;
  }

  bool recover_face(const Key& corners) {
    bool edges = true;
    for (int e = 0; e < 3; ++e) {
      const PointIndex a = corners[e];
      const PointIndex b = corners[(e + 1) % 3];
      if (!edge_present(a, b) && !recover_edge(a, b)) edges = false;
    }
    // Recovering an edge can bring the whole triangle.
    const Key key = sorted(corners);
    if (face_present(key)) return true;
    if (!edges) return recover_patch(corners);
    const std::vector<std::uint32_t> cavity = crossing_patch({corners});
    if (cavity.empty()) return false;
    if (refill_halves(cavity, {corners})) return true;
    for (const PointIndex apex : corners) {
      if (refill(cavity, apex, [&] { return face_present(key); })) return true;
    }
    return false;
  }

  // The live tetrahedra that cross one of the triangles. A face is tested
  // only against the triangles whose boxes meet its own (closed boxes of the
  // exact coordinates: apart, they share no point), prepared once for them,
  // and once for both tetrahedra that share it.
  std::vector<std::uint32_t> crossing_patch(const std::vector<Key>& patch) {
    std::vector<Key> set;
    for (const Key& t : patch) set.push_back(sorted(t));
    std::ranges::sort(set);
    CrossingMemo& known = crossings_[set];
    if (known.memo.known && unchanged(known.memo)) {
      for (const PointIndex p : known.memo.read) read(p);
      return known.cavity;
    }
    known = {{true, version_, {}}, crossing_search(patch)};
    known.memo.read = search_read_;
    return known.cavity;
  }

  std::vector<std::uint32_t> crossing_search(const std::vector<Key>& patch) {
    std::vector<PointIndex> starts;
    std::vector<PreparedTriangle> triangles;
    std::vector<AxisAlignedBoundingBox> boxes;
    AxisAlignedBoundingBox all;
    for (const Key& t : patch) {
      starts.insert(starts.end(), t.begin(), t.end());
      const std::array<Vector3, 3> p = positions(t);
      triangles.push_back(prepared(p, t));
      boxes.push_back(box_of(p));
      all.add_box(boxes.back());
    }
    return crossed(starts, [&](std::uint32_t tetrahedron) {
      const Tetrahedron& t = rows_[tetrahedron].corners;
      const std::array<Vector3, 4> p{mesh_.position(t[0]), mesh_.position(t[1]), mesh_.position(t[2]),
                                     mesh_.position(t[3])};
      if (!box_of(p).overlaps(all)) return false;
      judged_at_[tetrahedron] = stamp_;
      std::uint8_t& judged = judged_[tetrahedron];
      judged = 0;
      for (int f = 0; f < 4; ++f) {
        const std::optional<bool> known = judged_beyond(tetrahedron, f);
        if (known) {
          if (*known) return true;
          continue;
        }
        judged |= static_cast<std::uint8_t>(1U << f);
        const std::array<Vector3, 3> q{p[kInwardFaces[f][0]], p[kInwardFaces[f][1]], p[kInwardFaces[f][2]]};
        const AxisAlignedBoundingBox box = box_of(q);
        std::size_t k = 0;
        while (k < patch.size() && !box.overlaps(boxes[k])) ++k;
        if (k == patch.size()) continue;
        const Key face = inward_face(t, f);
        // Most faces lie wholly on one side of a triangle's plane, which the
        // rounded sides show before the face is prepared.
        std::optional<PreparedTriangle> own;
        for (; k < patch.size(); ++k) {
          if (!box.overlaps(boxes[k]) || clear_of_plane(triangles[k], q, face)) continue;
          if (!own) own = prepared(q, face);
          if (triangles_cross(*own, triangles[k], orientations_)) {
            judged |= static_cast<std::uint8_t>(16U << f);
            return true;
          }
        }
      }
      return false;
    });
  }

  // An edge no cone from its ends brings: the triangle is taken together
  // with the open elements across its missing edges (and theirs), until the
  // patch's rim is made of edges present; the patch then cuts the
  // tetrahedra it crosses in two, each side filled by one cone.
  bool recover_patch(const Key& corners) {
    std::vector<Key> patch{corners};
    for (int widening = 0;; ++widening) {
      std::vector<std::array<PointIndex, 2>> missing;
      for (const auto& [edge, count] : rim(patch)) {
        if (!edge_present(edge[0], edge[1])) missing.push_back(edge);
      }
      if (missing.empty()) break;
      if (widening == kPatchWidenings) return false;
      for (const auto& edge : missing) {
        const std::vector<std::uint32_t>* across = open_edges_.get(edge);
        if (across == nullptr) return false;
        for (const std::uint32_t open : *across) {
          const Key& t = mesh_.open_elements()[open].corners;
          if (std::ranges::find(patch, t) == patch.end()) patch.push_back(t);
        }
      }
      if (patch.size() > kMostPatchTriangles) return false;
    }
    const std::vector<std::uint32_t> cavity = crossing_patch(patch);
    if (cavity.empty()) return false;
    if (!refill_halves(cavity, patch)) return false;
    for (const Key& t : patch) {
      if (!face_present(sorted(t))) error::fault("a recovered patch lost one of its triangles");
    }
    return true;
  }

  // The edges of the patch that only one of its triangles has (sorted).
  static std::map<std::array<PointIndex, 2>, int> rim(const std::vector<Key>& patch) {
    std::map<std::array<PointIndex, 2>, int> uses;
    for (const Key& t : patch) {
      for (int e = 0; e < 3; ++e) ++uses[{std::min(t[e], t[(e + 1) % 3]), std::max(t[e], t[(e + 1) % 3])}];
    }
    std::erase_if(uses, [](const auto& entry) { return entry.second != 1; });
    return uses;
  }

  // The cavity's faces toward the rest, or nothing when an open element lies
  // inside it (it would be lost) or a cavity tetrahedron is flat.
  std::optional<std::vector<BoundaryFace>> boundary(const std::vector<std::uint32_t>& cavity) {
    ++stamp_;
    std::vector<BoundaryFace> faces;
    if (!grow_boundary(cavity, 0, faces)) return std::nullopt;
    return faces;
  }

  // The boundary of the cavity grown by its tetrahedra from `first` on, the
  // faces of the earlier ones kept in their order; false as `boundary`.
  bool grow_boundary(const std::vector<std::uint32_t>& cavity, std::size_t first, std::vector<BoundaryFace>& faces) {
    for (std::size_t i = first; i < cavity.size(); ++i) {
      mark_[cavity[i]] = stamp_;
      for (const PointIndex c : rows_[cavity[i]].corners) read(c);
    }
    std::erase_if(faces, [&](const BoundaryFace& face) { return face.outside != kNone && mark_[face.outside] == stamp_; });
    for (std::size_t i = first; i < cavity.size(); ++i) {
      const std::uint32_t k = cavity[i];
      if (!rows_[k].oriented) return false;
      for (int f = 0; f < 4; ++f) {
        const std::uint32_t n = across(k, f);
        if (n != kNone && mark_[n] == stamp_) {
          if (open_face(k, f)) return false;
          continue;
        }
        faces.push_back({inward_face(rows_[k].corners, f), n, k, static_cast<std::int8_t>(f)});
      }
    }
    return true;
  }

  // Replaces the cavity, grown where the apex does not see a face, by the
  // cone from the apex; undone unless `done` holds afterwards.
  template <typename Done>
  bool refill(std::vector<std::uint32_t> cavity, PointIndex apex, Done&& done) {
    std::vector<Tetrahedron> cone;
    std::vector<BoundaryFace> faces;
    ++stamp_;
    std::size_t first_new = 0;
    std::vector<std::uint32_t> grow;
    for (;;) {
      if (!grow_boundary(cavity, first_new, faces)) return false;
      grow.clear();
      for (BoundaryFace& face : faces) {
        const Key& c = face.corners;
        if (std::ranges::find(c, apex) != c.end()) continue;
        if (face.apex_sees < 0) face.apex_sees = valid({c[0], c[2], c[1], apex}) ? 1 : 0;
        if (face.apex_sees == 1) continue;
        if (face.outside == kNone || open_face(face.inside, face.side)) return false;
        grow.push_back(face.outside);
      }
      if (grow.empty()) break;
      std::ranges::sort(grow);
      const auto last = std::unique(grow.begin(), grow.end());
      first_new = cavity.size();
      cavity.insert(cavity.end(), grow.begin(), last);
      if (cavity.size() > kMostCavityTetrahedra) return false;
    }
    // The cone once the cavity has stopped growing: the faces the apex sees,
    // in their order (every face it does not see has made the cavity grow).
    for (const BoundaryFace& face : faces) {
      const Key& c = face.corners;
      if (std::ranges::find(c, apex) == c.end()) cone.push_back({c[0], c[2], c[1], apex});
    }
    std::vector<Key> rest;
    for (const BoundaryFace& face : faces) rest.push_back(face.corners);
    if (!closes(rest, cone) || too_flat(cone, cavity)) return false;
    for (const std::uint32_t k : cavity) remove(k);
    const std::size_t first = rows_.size();
    for (const Tetrahedron& t : cone) add(t, true);
    if (done()) {
      committed(cavity, first);
      return true;
    }
    for (std::size_t k = first; k < rows_.size(); ++k) remove(static_cast<std::uint32_t>(k));
    for (const std::uint32_t k : cavity) {
      rows_[k].alive = true;
      restore(k);
    }
    return false;
  }

  // The cone from the first of its corners that sees all its faces, or
  // nothing.
  std::optional<std::vector<Tetrahedron>> cone_of(const std::vector<Key>& faces) const {
    std::vector<PointIndex> apexes;
    for (const Key& face : faces) apexes.insert(apexes.end(), face.begin(), face.end());
    std::ranges::sort(apexes);
    apexes.erase(std::unique(apexes.begin(), apexes.end()), apexes.end());
    for (const PointIndex apex : apexes) {
      std::vector<Tetrahedron> cone;
      bool sees = true;
      for (const Key& c : faces) {
        if (std::ranges::find(c, apex) != c.end()) continue;
        const Tetrahedron t{c[0], c[2], c[1], apex};
        if (!valid(t)) {
          sees = false;
          break;
        }
        cone.push_back(t);
      }
      if (sees) return cone;
    }
    return std::nullopt;
  }

  // Where no corner of a side inside the domain sees all its faces, or each
  // makes too flat a cone, the mean of its corners may; it is added as a new
  // inner point only when it sees every face, so it lies strictly inside the
  // side, off the cage, and makes no angle below `least`.
  std::optional<std::vector<Tetrahedron>> cone_from_inner_point(const std::vector<Key>& faces, double least) {
    std::vector<PointIndex> corners;
    for (const Key& face : faces) corners.insert(corners.end(), face.begin(), face.end());
    std::ranges::sort(corners);
    corners.erase(std::unique(corners.begin(), corners.end()), corners.end());
    Vector3 all{};
    for (const PointIndex c : corners) all = all + mesh_.position(c);
    all = all * (1.0 / static_cast<double>(corners.size()));
    for (const Key& c : faces) {
      const std::array<Vector3, 4> p{mesh_.position(c[0]), mesh_.position(c[2]), mesh_.position(c[1]), all};
      if (!valid_at(p) || flat_tetrahedra::smallest_dihedral(p) < least) return std::nullopt;
    }
    const PointIndex added = mesh_.add_point(all);
    size_point_rows();
    std::vector<Tetrahedron> cone;
    for (const Key& c : faces) cone.push_back({c[0], c[2], c[1], added});
    return cone;
  }

  // The patch, its rim made of edges present, cuts the cavity in two; each
  // side is filled by a cone from one of its own corners.
  bool refill_halves(const std::vector<std::uint32_t>& cavity, const std::vector<Key>& patch) {
    const std::optional<std::vector<BoundaryFace>> faces = boundary(cavity);
    if (!faces) return false;
    const std::map<std::array<PointIndex, 2>, int> cut = rim(patch);
    std::map<std::array<PointIndex, 2>, std::vector<std::size_t>> at_edge;
    for (std::size_t i = 0; i < faces->size(); ++i) {
      const Key& c = (*faces)[i].corners;
      for (int e = 0; e < 3; ++e) at_edge[{std::min(c[e], c[(e + 1) % 3]), std::max(c[e], c[(e + 1) % 3])}].push_back(i);
    }
    for (const auto& [edge, list] : at_edge) {
      if (list.size() != 2) return false;
    }
    std::vector<int> side(faces->size(), -1);
    int sides = 0;
    for (std::size_t seed = 0; seed < faces->size(); ++seed) {
      if (side[seed] >= 0) continue;
      if (sides == 2) return false;
      std::vector<std::size_t> stack{seed};
      side[seed] = sides;
      while (!stack.empty()) {
        const Key c = (*faces)[stack.back()].corners;
        stack.pop_back();
        for (int e = 0; e < 3; ++e) {
          const std::array<PointIndex, 2> edge{std::min(c[e], c[(e + 1) % 3]), std::max(c[e], c[(e + 1) % 3])};
          if (cut.contains(edge)) continue;
          for (const std::size_t j : at_edge[edge]) {
            if (side[j] < 0) {
              side[j] = sides;
              stack.push_back(j);
            }
          }
        }
      }
      ++sides;
    }
    if (sides != 2) return false;
    // The patch closes a side turned against that side's own faces along
    // the rim, so that each side is consistently oriented.
    const Key& first = patch.front();
    std::array<PointIndex, 2> directed{};
    for (int e = 0; e < 3; ++e) {
      const std::array<PointIndex, 2> edge{first[e], first[(e + 1) % 3]};
      if (cut.contains({std::min(edge[0], edge[1]), std::max(edge[0], edge[1])})) directed = edge;
    }
    if (directed[0] == directed[1]) return false;
    const double least = std::min(kFlattestCone, smallest_angle_of(cavity));
    std::vector<Tetrahedron> cone;
    std::vector<Key> filled_faces;
    bool open_side = false;
    for (int s = 0; s < 2; ++s) {
      std::vector<Key> half;
      bool turned = false;
      for (std::size_t i = 0; i < faces->size(); ++i) {
        if (side[i] != s) continue;
        const Key& c = (*faces)[i].corners;
        half.push_back(c);
        for (int e = 0; e < 3; ++e) {
          if (c[e] == directed[0] && c[(e + 1) % 3] == directed[1]) turned = true;
        }
      }
      const std::size_t own = half.size();
      for (const Key& t : patch) half.push_back(turned ? Key{t[1], t[0], t[2]} : t);
      std::optional<std::vector<Tetrahedron>> filled = cone_of(half);
      if (filled && turned && smallest_angle(*filled) < least) filled.reset();
      if (!filled) {
        // The domain lies behind the open elements as the front holds them,
        // so the side they face is outside: the cleanup drops whatever fills
        // it, and it may stay a hole.
        if (!turned) {
          open_side = true;
          continue;
        }
        const std::optional<std::vector<Tetrahedron>> inner = cone_from_inner_point(half, least);
        if (!inner) return false;
        cone.insert(cone.end(), inner->begin(), inner->end());
        filled_faces.insert(filled_faces.end(), half.begin(), half.begin() + static_cast<std::ptrdiff_t>(own));
        continue;
      }
      cone.insert(cone.end(), filled->begin(), filled->end());
      filled_faces.insert(filled_faces.end(), half.begin(), half.begin() + static_cast<std::ptrdiff_t>(own));
    }
    std::vector<Key> once = filled_faces;
    // With one side left open the patch is met once.
    if (open_side) once.insert(once.end(), patch.begin(), patch.end());
    if (!closes(once, cone)) return false;
    for (const std::uint32_t k : cavity) remove(k);
    const std::size_t added_from = rows_.size();
    for (const Tetrahedron& t : cone) add(t, true);
    committed(cavity, added_from);
    return true;
  }

  void restore(std::uint32_t k) {
    for (int f = 0; f < 4; ++f) {
      const Key face = sorted(inward_face(rows_[k].corners, f));
      Slots& slots = *slots_of(face);
      (slots[0] == kNone ? slots[0] : slots[1]) = k;
      link(slots, face);
    }
  }

  // The cone meets the cavity's faces once each and its own inner faces
  // twice, so it fills the cavity face to face.
  static bool closes(const std::vector<Key>& faces, const std::vector<Tetrahedron>& cone) {
    containers::IndexTupleMap<3, int> uses;
    for (const Key& face : faces) uses.insert(sorted(face), -1);
    for (const Tetrahedron& t : cone) {
      for (int f = 0; f < 4; ++f) {
        auto [count, fresh] = uses.get_or_insert_with(sorted(inward_face(t, f)), [] { return 0; });
        *count += 1;
      }
    }
    for (const auto& entry : uses.entries()) {
      if (entry.value != 0 && entry.value != 2) return false;
    }
    return true;
  }

  Mesh& mesh_;
  std::vector<Row> rows_;
  // The searches' stamps apart from the rows: a flood asks them of every
  // neighbour it meets, most of them met before.
  std::vector<std::uint32_t> mark_;
  // The stamp of the crossing search (of a patch or an edge) that judged a
  // tetrahedron's faces and what it found: bit f, face f judged; bit 4 + f,
  // it crosses.
  std::vector<std::uint32_t> judged_at_;
  std::vector<std::uint8_t> judged_;
  std::uint32_t stamp_ = 0;
  // The tetrahedra holding each face, up to two: the loaded tetrahedra's
  // faces filed by their smallest corner (positions from loaded_from_[p],
  // sorted by the other two), the faces new since in a table.
  std::vector<std::uint32_t> loaded_from_;
  std::vector<LoadedFace> loaded_;
  containers::IndexTupleMap<3, Slots> faces_;
  std::vector<std::vector<std::uint32_t>> around_;
  // Recoveries kept so far, and the last that changed a tetrahedron at each
  // point.
  std::uint64_t version_ = 0;
  std::vector<std::uint64_t> changed_at_;
  std::uint32_t attempt_ = 0;
  std::vector<std::uint32_t> read_mark_;
  std::vector<PointIndex> read_;
  std::vector<std::uint32_t> search_mark_;
  std::vector<PointIndex> search_read_;
  std::vector<Memo> failures_;
  std::map<std::vector<Key>, CrossingMemo> crossings_;
  containers::IndexTupleMap<3> open_elements_;
  containers::IndexTupleMap<2, std::vector<std::uint32_t>> open_edges_;
  // The crossing tests' exact orientations, kept through the recovery.
  OrientationMemo orientations_;
};

}  // namespace

std::size_t recover_open_elements(Mesh& mesh, std::vector<Tetrahedron>& tetrahedra) {
  Recovery recovery(mesh);
  if (!recovery.load(tetrahedra)) return 0;
  const std::size_t recovered = recovery.recover_all();
  if (recovered > 0) tetrahedra = recovery.result();
  return recovered;
}

}  // namespace vossic::tools::tetrahedralize::delaunay::face_recovery
