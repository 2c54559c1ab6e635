#include "core/tools/tetrahedralize/refill/cavity_refill.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <optional>
#include <set>
#include <vector>

#include "core/geometry/axis_aligned_bounding_box.hpp"
#include "core/geometry/exact_orientation.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/exact_triangle_intersection.hpp"
#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/refill_point.hpp"

// Why the cone fills the grown cavity exactly: the cavity is the part of the
// domain no element covers, so its faces, oriented away from it, wind once
// around each of its points; the removed elements join it without overlap.
// A point p for which every face makes a validly oriented tetrahedron sees
// every face from the inside, so each ray from p leaves through exactly one
// face: the solid angles of the faces, all positive, sum to 4π, and the cone
// tetrahedra cover the grown cavity once and nothing else. Every decision is
// the exact orientation sign and the library's validity rule, so rounding
// cannot let an overlapping or flat fill through. A cavity no point sees
// whole is filled in parts, each part's tetrahedra checked exactly against
// every face of the cavity; the rounds are bounded, so the refill always
// ends, with a valid mesh, though a cavity may be left partly open.
namespace vossic::tools::tetrahedralize::volume_meshing {
namespace {

using Face = std::array<PointIndex, 3>;
using mesh::elements::kFaces;

// Times a cavity takes in the elements behind the faces its point does not see.
constexpr int kGrowthRounds = 12;
// Partial fills of one cavity before it is left open.
constexpr int kPartRounds = 8;
// Times a cavity grows towards one point.
constexpr int kGrowthSteps = 16;
// A grown cavity beyond this many removed elements is given up.
constexpr std::size_t kMostRemoved = 20000;
// A cavity of more faces is left to the passes: a front still wide open,
// not a cavity they cannot close, and the partial fills' clearance tests
// grow with the square of the faces.
constexpr std::size_t kMostFaces = 2000;

Face sorted(Face f) {
  std::sort(f.begin(), f.end());
  return f;
}

// The open elements grouped by shared corners, each group in element order,
// the groups in the order of their first element.
std::vector<std::vector<Face>> cavities(const Mesh& mesh) {
  std::vector<PointIndex> parent(mesh.points().size() + 1);
  std::iota(parent.begin(), parent.end(), PointIndex{0});
  const auto root = [&](PointIndex p) {
    while (parent[p] != p) p = parent[p] = parent[parent[p]];
    return p;
  };
  for (const OpenElement& open : mesh.open_elements()) {
    for (int k = 1; k < 3; ++k) {
      const PointIndex a = root(open.corners[0]);
      const PointIndex b = root(open.corners[k]);
      parent[std::max(a, b)] = std::min(a, b);
    }
  }
  std::vector<std::vector<Face>> groups;
  std::vector<std::size_t> group_of(mesh.points().size() + 1, 0);
  for (const OpenElement& open : mesh.open_elements()) {
    const PointIndex r = root(open.corners[0]);
    if (group_of[r] == 0) {
      groups.emplace_back();
      group_of[r] = groups.size();
    }
    groups[group_of[r] - 1].push_back(open.corners);
  }
  return groups;
}

// The elements of the domain on each face, by sorted corners, each face's
// in the order they were added. Only looked up, never walked, so a hash
// index serves.
class FaceIndex {
 public:
  FaceIndex(const Mesh& mesh, std::uint32_t domain) {
    for (ElementIndex e = 0; e < mesh.volume_elements().size(); ++e) {
      const VolumeElement& element = mesh.volume_element(e);
      if (!element.deleted && element.domain == domain) add(element, e);
    }
  }
  void add(const VolumeElement& element, ElementIndex e) {
    for (const auto& f : kFaces) {
      const Face key = sorted({element.corners[f[0]], element.corners[f[1]], element.corners[f[2]]});
      faces_.get_or_insert_with(key, [] { return OnFace{}; }).first->add(e);
    }
  }
  // The element on the face that is neither deleted nor taken.
  std::optional<ElementIndex> behind(const Mesh& mesh, const Face& face, const std::set<ElementIndex>& taken) const {
    const OnFace* on = faces_.get(sorted(face));
    if (on == nullptr) return std::nullopt;
    const auto free = [&](ElementIndex e) { return !mesh.volume_element(e).deleted && !taken.contains(e); };
    for (std::size_t i = 0; i < on->count; ++i) {
      if (free(on->first[i])) return on->first[i];
    }
    for (const ElementIndex e : on->more) {
      if (free(e)) return e;
    }
    return std::nullopt;
  }

 private:
  // A face has at most two elements but where elements overlap, so the
  // first two are kept in place and only the rest allocate.
  struct OnFace {
    std::array<ElementIndex, 2> first{};
    std::size_t count = 0;
    std::vector<ElementIndex> more;
    void add(ElementIndex e) {
      if (count < first.size()) {
        first[count++] = e;
      } else {
        more.push_back(e);
      }
    }
  };
  IndexTupleMap<3, OnFace> faces_;
};

// Whether two faces with the same corners turn the same way.
bool same_turn(const Face& a, const Face& b) {
  for (int k = 0; k < 3; ++k) {
    if (a[0] == b[k] && a[1] == b[(k + 1) % 3]) return true;
  }
  return false;
}

// Which way a face turns against its sorted corners: faces on the same
// corners turn the same way exactly when these agree (corners distinct).
int turn(const Face& f) {
  return ((f[0] > f[1]) + (f[0] > f[2]) + (f[1] > f[2])) & 1;
}

// A cavity with the elements it has taken in; `faces` maps each face's
// sorted corners to the face oriented away from the cavity.
struct GrownCavity {
  std::map<Face, Face> faces;
  std::set<ElementIndex> taken;
  // Set when a face came twice in one orientation: elements that overlap,
  // which no cone can fill.
  bool overlapping = false;

  void toggle(const Face& face) {
    const auto [it, inserted] = faces.try_emplace(sorted(face), face);
    if (inserted) return;
    if (same_turn(it->second, face)) overlapping = true;
    faces.erase(it);
  }
  // The element's faces, outward from it, join the cavity's faces; those
  // it shares with the cavity leave.
  void take(const VolumeElement& element, ElementIndex e) {
    taken.insert(e);
    for (const auto& f : kFaces) toggle({element.corners[f[0]], element.corners[f[2]], element.corners[f[1]]});
  }
};

bool sees(const Mesh& mesh, const Face& face, const Vector3& p) {
  return geometry::exact_orientation::is_validly_oriented(mesh.position(face[0]), mesh.position(face[1]),
                                                          mesh.position(face[2]), p);
}

// The point that sees the cavity's faces best, from the middle of its corners.
Vector3 cone_point(const Mesh& mesh, const GrownCavity& cavity) {
  std::vector<flat_tetrahedra::Fan> fans;
  std::set<PointIndex> corners;
  for (const auto& [key, face] : cavity.faces) {
    fans.push_back({{mesh.position(face[0]), mesh.position(face[1]), mesh.position(face[2]), Vector3{}}, 3});
    corners.insert(face.begin(), face.end());
  }
  Vector3 lower = mesh.position(*corners.begin());
  Vector3 upper = lower;
  Vector3 centre{};
  for (const PointIndex c : corners) {
    const Vector3& q = mesh.position(c);
    centre = centre + q;
    for (int axis = 0; axis < 3; ++axis) {
      lower[axis] = std::min(lower[axis], q[axis]);
      upper[axis] = std::max(upper[axis], q[axis]);
    }
  }
  centre = centre * (1.0 / static_cast<double>(corners.size()));
  return flat_tetrahedra::refill_point(fans, {centre}, centre, (upper - lower).length());
}

// The faces of the cavity the point does not see.
std::vector<Face> unseen_faces(const Mesh& mesh, const GrownCavity& cavity, const Vector3& p) {
  std::vector<Face> unseen;
  for (const auto& [key, face] : cavity.faces) {
    if (!sees(mesh, face, p)) unseen.push_back(face);
  }
  return unseen;
}

// Takes in the elements behind the faces p does not see until p sees every
// face; false when some face it does not see is a surface element or has no
// element behind it, or the growth bound is met.
bool grow_towards(const Mesh& mesh, const FaceIndex& index, GrownCavity& cavity, const Vector3& p) {
  for (int step = 0; step < kGrowthSteps; ++step) {
    const std::vector<Face> unseen = unseen_faces(mesh, cavity, p);
    if (unseen.empty()) return true;
    bool grown = false;
    for (const Face& face : unseen) {
      if (mesh.surface_faces().contains(sorted(face))) continue;
      if (!cavity.faces.contains(sorted(face))) continue;  // taken in with an earlier element
      const auto e = index.behind(mesh, face, cavity.taken);
      if (!e) continue;
      cavity.take(mesh.volume_element(*e), *e);
      grown = true;
    }
    if (!grown || cavity.taken.size() > kMostRemoved) return false;
  }
  return false;
}

// Grows the cavity until one point sees all its faces; the point, or none
// when no point found within the rounds does or the elements taken in
// overlap. Each round moves the point to where it sees the grown cavity's
// faces best and grows towards it; a round that took nothing in ends the
// search, as the next would find the same point. `first` gets the point
// of the cavity as it came.
std::optional<Vector3> grow_until_seen(const Mesh& mesh, const FaceIndex& index, GrownCavity& cavity,
                                       std::optional<Vector3>& first) {
  // A growth whose taken elements close every face of the cavity found
  // elements enclosing it from all sides, which only overlapping ones do:
  // no point and no cone fills that.
  for (int round = 0; round < kGrowthRounds && !cavity.overlapping && !cavity.faces.empty(); ++round) {
    const Vector3 p = cone_point(mesh, cavity);
    if (round == 0) first = p;
    const std::size_t taken = cavity.taken.size();
    if (grow_towards(mesh, index, cavity, p) && !cavity.overlapping && !cavity.faces.empty()) return p;
    if (cavity.taken.size() == taken) break;
  }
  return std::nullopt;
}

// Whether q lies in the closed tetrahedron: no corner replaced by q turns
// its orientation over.
bool in_closed_tetrahedron(const std::array<Vector3, 4>& t, const Vector3& q) {
  for (int i = 0; i < 4; ++i) {
    std::array<Vector3, 4> c = t;
    c[i] = q;
    if (geometry::exact_orientation::orientation_sign(c[0], c[1], c[2], c[3]) > 0) return false;
  }
  return true;
}

// Whether the tetrahedron from face f to the new point p (number `apex`)
// meets face g of the cavity anywhere but at their common corners: a side of
// it crosses or touches g, or a corner of g lies in it. Exact throughout.
bool meets(const Mesh& mesh, const Face& f, const Vector3& p, PointIndex apex, const Face& g) {
  using exact_triangle_intersection::triangles_cross;
  const std::array<Vector3, 4> t{mesh.position(f[0]), mesh.position(f[1]), mesh.position(f[2]), p};
  for (const PointIndex v : g) {
    if (v != f[0] && v != f[1] && v != f[2] && in_closed_tetrahedron(t, mesh.position(v))) return true;
  }
  const std::array<Vector3, 3> other{mesh.position(g[0]), mesh.position(g[1]), mesh.position(g[2])};
  for (int k = 0; k < 3; ++k) {
    const PointIndex a = f[k];
    const PointIndex b = f[(k + 1) % 3];
    if (triangles_cross({p, mesh.position(a), mesh.position(b)}, {apex, a, b}, other, g)) return true;
  }
  return false;
}

// The faces from which p makes a valid tetrahedron that meets no other face
// of the cavity. Such tetrahedra lie inside the cavity and apart from each
// other: one that overlapped another would meet the nearer one's face.
// A tetrahedron and a face whose closed boxes are apart share no point, so
// the exact tests run only on the pairs whose boxes meet (all of them for a
// point with a NaN coordinate, which no box holds).
std::vector<Face> clear_cone(const Mesh& mesh, const GrownCavity& cavity, const Vector3& p) {
  const auto apex = static_cast<PointIndex>(mesh.points().size() + 1);
  std::vector<AxisAlignedBoundingBox> boxes;
  boxes.reserve(cavity.faces.size());
  for (const auto& [key, face] : cavity.faces) {
    AxisAlignedBoundingBox box;
    for (const PointIndex c : face) box.add_point(mesh.position(c));
    boxes.push_back(box);
  }
  std::vector<Face> cone;
  std::size_t i = 0;
  for (const auto& [key, face] : cavity.faces) {
    AxisAlignedBoundingBox reach = boxes[i++];
    if (!sees(mesh, face, p)) continue;
    reach.add_point(p);
    const bool boxed = reach.contains(p);
    bool clear = true;
    std::size_t j = 0;
    for (const auto& [other_key, other] : cavity.faces) {
      if (other_key != key && (!boxed || reach.overlaps(boxes[j])) && meets(mesh, face, p, apex, other)) {
        clear = false;
        break;
      }
      ++j;
    }
    if (clear) cone.push_back(face);
  }
  return cone;
}

// Deletes the elements the cavity took in and fills the faces of the cone
// from the new point p; the cavity keeps the faces still open.
void fill_cone(Mesh& mesh, std::uint32_t domain, FaceIndex& index, GrownCavity& cavity, const Vector3& p,
               const std::vector<Face>& cone) {
  for (const ElementIndex e : cavity.taken) mesh.volume_element(e).deleted = true;
  cavity.taken.clear();
  const PointIndex apex = mesh.add_point(p);
  for (const Face& face : cone) {
    VolumeElement element;
    element.corners = {face[0], face[1], face[2], apex};
    element.domain = domain;
    mesh.add_volume_element(element);
    index.add(element, static_cast<ElementIndex>(mesh.volume_elements().size() - 1));
    for (const auto& k : kFaces) cavity.toggle({element.corners[k[0]], element.corners[k[1]], element.corners[k[2]]});
  }
}

// Fills the cavity from one point when growth finds one that sees it whole.
// Where none does (a wall curved round a hole, a twisted blade), the best
// point of the cavity as it is fills the part it sees clear of every other
// face, and what is left is taken up again; each round keeps what it filled,
// so the mesh stays valid whenever the rounds run out. True when the cavity
// closed.
bool refill(Mesh& mesh, std::uint32_t domain, FaceIndex& index, const std::vector<Face>& open) {
  if (open.size() > kMostFaces) return false;
  GrownCavity cavity;
  for (const Face& f : open) cavity.toggle(f);
  if (cavity.overlapping) return false;
  for (int round = 0; round < kPartRounds && !cavity.faces.empty(); ++round) {
    GrownCavity grown = cavity;
    std::optional<Vector3> first;
    if (const auto q = grow_until_seen(mesh, index, grown, first)) {
      std::vector<Face> all;
      for (const auto& [key, face] : grown.faces) all.push_back(face);
      fill_cone(mesh, domain, index, grown, *q, all);
      return true;
    }
    const Vector3 p = first ? *first : cone_point(mesh, cavity);
    const std::vector<Face> cone = clear_cone(mesh, cavity, p);
    if (cone.empty()) return false;
    fill_cone(mesh, domain, index, cavity, p, cone);
  }
  return cavity.faces.empty();
}

// Deletes the domain's elements that a cone could not replace soundly:
// inverted or flat ones, and those on a face that another element has on the
// same side. A pass can leave both; they join the cavities, whose faces must
// bound exactly what no element covers. The faces are counted per turn first
// and the clashing elements found in a second walk, so no face keeps a list.
// True when it deleted any.
bool delete_overlapping(Mesh& mesh, std::uint32_t domain) {
  IndexTupleMap<3, std::array<std::uint32_t, 2>> turns;
  const auto kept = [&](const VolumeElement& element) { return !element.deleted && element.domain == domain; };
  bool removed = false;
  for (std::size_t e = 0; e < mesh.volume_elements().size(); ++e) {
    VolumeElement& element = mesh.volume_element(e);
    if (!kept(element)) continue;
    const auto& c = element.corners;
    if (geometry::exact_orientation::orientation_sign(mesh.position(c[0]), mesh.position(c[1]), mesh.position(c[2]),
                                                      mesh.position(c[3])) >= 0) {
      element.deleted = removed = true;
      continue;
    }
    for (const auto& f : kFaces) {
      const Face face{c[f[0]], c[f[1]], c[f[2]]};
      ++(*turns.get_or_insert_with(sorted(face), [] { return std::array<std::uint32_t, 2>{}; }).first)[turn(face)];
    }
  }
  std::vector<ElementIndex> clashing;
  for (ElementIndex e = 0; e < mesh.volume_elements().size(); ++e) {
    const VolumeElement& element = mesh.volume_element(e);
    if (!kept(element)) continue;
    const auto& c = element.corners;
    for (const auto& f : kFaces) {
      const std::array<std::uint32_t, 2>& count = *turns.get(sorted({c[f[0]], c[f[1]], c[f[2]]}));
      if (count[0] > 1 || count[1] > 1) {
        clashing.push_back(e);
        break;
      }
    }
  }
  for (const ElementIndex e : clashing) mesh.volume_element(e).deleted = removed = true;
  if (removed) {
    mesh.set_open_elements({});
    mesh.compress();
  }
  return removed;
}

}  // namespace

void refill_cavities(Mesh& mesh, std::uint32_t domain, bool stop_at_open, bool open_elements_current) {
  // Where nothing was deleted, open elements and point types the caller
  // just found are those the rebuild would give.
  if (delete_overlapping(mesh, domain) || !open_elements_current) {
    mesh.calculate_surfaces_of_node();
    mesh.find_open_elements(domain);
  }
  FaceIndex index(mesh, domain);
  for (const std::vector<Face>& open : cavities(mesh)) {
    if (!refill(mesh, domain, index, open) && stop_at_open) break;
  }
  // The points inside the grown cavities go with their elements.
  mesh.set_open_elements({});
  mesh.compress();
  mesh.find_open_elements(domain);
}

}  // namespace vossic::tools::tetrahedralize::volume_meshing
