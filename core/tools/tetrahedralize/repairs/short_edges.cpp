#include "core/tools/tetrahedralize/repairs/short_edges.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "core/geometry/exact_orientation.hpp"
#include "core/tools/tetrahedralize/kernel/containers/face_groups.hpp"
#include "core/tools/tetrahedralize/kernel/containers/point_rows.hpp"
#include "core/tools/tetrahedralize/kernel/geometry/shapes.hpp"
#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/face_key.hpp"
#include "core/tools/tetrahedralize/repairs/flat_tetrahedra/unused_points.hpp"

namespace vossic::tools::tetrahedralize::short_edges {
namespace {

using flat_tetrahedra::Corners;
using flat_tetrahedra::face_key;
using flat_tetrahedra::FaceKey;
using flat_tetrahedra::kValidBelow;

// The radius-edge ratio above which a tetrahedron's shortest edge is tried.
constexpr double kRatio = 2.0;
// Sweeps over the mesh while collapses still succeed.
constexpr int kSweeps = 3;

// Four compares in line: std::find stayed a call per test, and a merge's
// face check makes thousands.
bool has(const Corners& c, std::uint32_t point) {
  return c[0] == point || c[1] == point || c[2] == point || c[3] == point;
}

class Collapse {
 public:
  explicit Collapse(TetrahedralMesh& mesh)
      : mesh_(mesh), alive_(mesh.tetrahedrons.size(), true), at_start_(mesh.positions.size()),
        added_(mesh.positions.size()), on_surface_(mesh.positions.size(), false), changed_at_(mesh.positions.size(), 0),
        failed_at_(mesh.tetrahedrons.size(), 0), ratios_(mesh.tetrahedrons.size()),
        angles_(mesh.tetrahedrons.size(), kUnknownAngle) {
    std::uint32_t largest = 0;
    for (const Corners& corners : mesh_.tetrahedrons) {
      for (const std::uint32_t c : corners) {
        at_start_.count(c);
        largest = std::max(largest, c);
      }
    }
    at_start_.place();
    for (std::uint32_t t = 0; t < mesh_.tetrahedrons.size(); ++t) {
      for (const std::uint32_t c : mesh_.tetrahedrons[t]) at_start_.file(c, t);
    }
    // A face that one tetrahedron alone holds is the cage's.
    containers::face_groups::for_each_face_group(
        mesh_.tetrahedrons.size(), largest, [&](std::size_t t) -> const Corners& { return mesh_.tetrahedrons[t]; },
        [&](std::span<const containers::face_groups::FaceSlot> group) {
          if (group.size() != 1) return;
          for (const std::uint32_t c : group.front().corners) on_surface_[c] = true;
        });
  }

  void run() {
    bool changed = true;
    for (int sweep = 0; sweep < kSweeps && changed; ++sweep) {
      changed = false;
      for (std::uint32_t t = 0; t < mesh_.tetrahedrons.size(); ++t) {
        if (!alive_[t]) continue;
        const Ratio ratio = ratio_of(t);
        if (!ratio.above) continue;
        const std::uint32_t a = mesh_.tetrahedrons[t][ratio.shortest[0]];
        const std::uint32_t b = mesh_.tetrahedrons[t][ratio.shortest[1]];
        // A surface point never goes, so a try that would move it fails at
        // once. Later sweeps meet mostly the tries that failed before: one
        // whose tetrahedra have not changed since fails again.
        const bool a_stays = on_surface_[a];
        const bool b_stays = on_surface_[b];
        if (a_stays && b_stays) continue;
        const std::uint32_t failed = failed_at_[t];
        if (failed != 0 && (a_stays || unchanged_since(a, failed)) && (b_stays || unchanged_since(b, failed))) continue;
        const bool merged = merge(b, a) || merge(a, b);
        if (!merged) failed_at_[t] = clock_;
        changed = merged || changed;
      }
    }
    std::vector<Corners> kept;
    kept.reserve(mesh_.tetrahedrons.size());
    for (std::uint32_t t = 0; t < mesh_.tetrahedrons.size(); ++t) {
      if (alive_[t]) kept.push_back(mesh_.tetrahedrons[t]);
    }
    mesh_.tetrahedrons = std::move(kept);
    flat_tetrahedra::drop_unused_points(mesh_);
  }

 private:
  // A merge reads the live tetrahedra at `go` and at their corners, and
  // changes those at the corners of its star alone: a try at `go` gives the
  // same answer while none of these points has changed since.
  bool unchanged_since(std::uint32_t go, std::uint32_t stamp) const {
    if (changed_at_[go] > stamp) return false;
    for (const auto row : around(go)) {
      for (const std::uint32_t t : row) {
        if (!alive_[t]) continue;
        for (const std::uint32_t k : mesh_.tetrahedrons[t]) {
          if (changed_at_[k] > stamp) return false;
        }
      }
    }
    return true;
  }

  std::array<Vector3, 4> corners_of(const Corners& c) const {
    return {mesh_.positions[c[0]], mesh_.positions[c[1]], mesh_.positions[c[2]], mesh_.positions[c[3]]};
  }

  // A tetrahedron's corners and the positions never change while the pass
  // runs (a merge appends new tetrahedra), so its ratio and smallest angle
  // are worked out once, however often its points are tried.
  struct Ratio {
    bool known = false;
    bool above = false;
    std::array<std::uint8_t, 2> shortest{};
  };
  static constexpr double kUnknownAngle = -1.0;

  static Ratio ratio_at(const std::array<Vector3, 4>& p) {
    std::array<int, 2> edge{};
    const bool above = flat_tetrahedra::radius_edge(p, edge) > kRatio;
    return {true, above, {static_cast<std::uint8_t>(edge[0]), static_cast<std::uint8_t>(edge[1])}};
  }

  const Ratio& ratio_of(std::uint32_t t) {
    if (!ratios_[t].known) ratios_[t] = ratio_at(corners_of(mesh_.tetrahedrons[t]));
    return ratios_[t];
  }

  double angle_of(std::uint32_t t) {
    if (angles_[t] == kUnknownAngle) angles_[t] = flat_tetrahedra::smallest_dihedral(corners_of(mesh_.tetrahedrons[t]));
    return angles_[t];
  }

  // Merges the inner point `go` into `stay` when that passes the tests above.
  // The tests run cheapest first (validity, then the counts above the
  // ratio, then the dihedral angles), each deciding alone when it fails;
  // the count refuses as soon as the new tetrahedra reach the old count.
  bool merge(std::uint32_t go, std::uint32_t stay) {
    if (on_surface_[go]) return false;
    std::vector<std::uint32_t>& star = star_;
    star.clear();
    for (const auto row : around(go)) {
      for (const std::uint32_t t : row) {
        if (alive_[t]) star.push_back(t);
      }
    }
    std::sort(star.begin(), star.end());
    int old_above = 0;
    for (const std::uint32_t t : star) old_above += ratio_of(t).above ? 1 : 0;
    std::vector<Corners>& made = made_;
    made.clear();
    made_ratios_.clear();
    int new_above = 0;
    // The new tetrahedron of the largest radius-edge ratio, the likeliest to
    // hold the smallest angle.
    std::size_t likeliest = 0;
    double largest_ratio = -std::numeric_limits<double>::infinity();
    for (const std::uint32_t t : star) {
      Corners c = mesh_.tetrahedrons[t];
      // Those on the edge vanish.
      if (has(c, stay)) continue;
      std::replace(c.begin(), c.end(), go, stay);
      const auto p = corners_of(c);
      if (geometry::exact_orientation::orientation_sign(p[0], p[1], p[2], p[3]) >= 0) return false;
      if (!(flat_tetrahedra::value(p) < kValidBelow)) return false;
      std::array<int, 2> edge{};
      const double ratio = flat_tetrahedra::radius_edge(p, edge);
      const std::array<std::uint8_t, 2> shortest{static_cast<std::uint8_t>(edge[0]),
                                                 static_cast<std::uint8_t>(edge[1])};
      made_ratios_.push_back({true, ratio > kRatio, shortest});
      new_above += made_ratios_.back().above ? 1 : 0;
      if (!(new_above < old_above)) return false;
      if (ratio > largest_ratio) {
        largest_ratio = ratio;
        likeliest = made.size();
      }
      made.push_back(c);
    }
    if (!(new_above < old_above)) return false;
    double old_angle = std::numeric_limits<double>::infinity();
    for (const std::uint32_t t : star) old_angle = std::min(old_angle, angle_of(t));
    // The smallest new angle only falls: one below the old smallest refuses,
    // whichever it is, so the likeliest is weighed first.
    made_angles_.resize(made.size());
    for (std::size_t k = 0; k < made.size(); ++k) {
      const std::size_t m = k == 0 ? likeliest : (k <= likeliest ? k - 1 : k);
      made_angles_[m] = flat_tetrahedra::smallest_dihedral(corners_of(made[m]));
      if (made_angles_[m] < old_angle) return false;
    }
    if (!keeps_faces(made, go)) return false;
    ++clock_;
    for (const std::uint32_t t : star) {
      alive_[t] = false;
      for (const std::uint32_t k : mesh_.tetrahedrons[t]) changed_at_[k] = clock_;
    }
    for (std::size_t m = 0; m < made.size(); ++m) {
      const auto t = static_cast<std::uint32_t>(mesh_.tetrahedrons.size());
      mesh_.tetrahedrons.push_back(made[m]);
      alive_.push_back(true);
      failed_at_.push_back(0);
      ratios_.push_back(made_ratios_[m]);
      angles_.push_back(made_angles_[m]);
      for (const std::uint32_t k : made[m]) added_[k].push_back(t);
    }
    return true;
  }

  // No face of the new tetrahedra may be held by more than two tetrahedra
  // once the star is gone: a merge across a pinch would fold the mesh. The
  // star is every live tetrahedron at `go`, so the others are those without
  // it; the sorted faces come in runs of one first corner, whose tetrahedra
  // are gathered once for the run.
  bool keeps_faces(const std::vector<Corners>& made, std::uint32_t go) {
    std::vector<FaceKey>& faces = made_faces_;
    faces.clear();
    for (const Corners& c : made) {
      for (int i = 0; i < 4; ++i) faces.push_back(face_key(c, i));
    }
    std::sort(faces.begin(), faces.end());
    std::vector<Corners>& others = others_;
    bool gathered = false;
    std::uint32_t gathered_at = 0;
    for (std::size_t k = 0; k < faces.size();) {
      const FaceKey& face = faces[k];
      std::size_t end = k + 1;
      while (end < faces.size() && faces[end] == face) ++end;
      int held = static_cast<int>(end - k);
      k = end;
      if (!gathered || gathered_at != face[0]) {
        others.clear();
        gathered = true;
        gathered_at = face[0];
        for (const auto row : around(face[0])) {
          for (const std::uint32_t t : row) {
            if (alive_[t] && !has(mesh_.tetrahedrons[t], go)) others.push_back(mesh_.tetrahedrons[t]);
          }
        }
      }
      for (const Corners& c : others) {
        if (has(c, face[1]) && has(c, face[2])) ++held;
      }
      if (held > 2) return false;
    }
    return true;
  }

  // The tetrahedra the point was ever a corner of (dead ones included): those
  // of the start, then those its merges made. Every reader counts or sorts
  // them, so their order does not matter.
  std::array<std::span<const std::uint32_t>, 2> around(std::uint32_t point) const {
    return {at_start_.row(point), std::span<const std::uint32_t>(added_[point])};
  }

  TetrahedralMesh& mesh_;
  std::vector<bool> alive_;
  // The start tetrahedra at each point in one flat array (a vector per point
  // cost an allocation per point), and per point those merges added.
  containers::PointRows at_start_;
  std::vector<std::vector<std::uint32_t>> added_;
  std::vector<bool> on_surface_;
  // Merges done so far plus one; per point, the count after the last merge
  // that changed its tetrahedra; per tetrahedron, the count when its try
  // last failed (0: never).
  std::uint32_t clock_ = 1;
  std::vector<std::uint32_t> changed_at_;
  std::vector<std::uint32_t> failed_at_;
  // Per tetrahedron, once worked out.
  std::vector<Ratio> ratios_;
  std::vector<double> angles_;
  // Per merge scratch, kept to spare two allocations per try.
  std::vector<std::uint32_t> star_;
  std::vector<Corners> made_;
  std::vector<Ratio> made_ratios_;
  std::vector<double> made_angles_;
  std::vector<FaceKey> made_faces_;
  std::vector<Corners> others_;
};

}  // namespace

void collapse_short_edges(TetrahedralMesh& mesh) {
  Collapse collapse(mesh);
  collapse.run();
}

}  // namespace vossic::tools::tetrahedralize::short_edges
