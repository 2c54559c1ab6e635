#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "core/math/vector3.hpp"

namespace vossic::tools::tetrahedralize::local_mesh_size {

// What the size octree asks of a meshing front. Faces are numbered from 1.
class BoundaryFront {
 public:
  virtual ~BoundaryFront() = default;
  // True when the segment from a to b crosses the front's faces an even
  // number of times, counting only the candidate faces when a list is given
  // (an empty list gives true) and every face otherwise.
  virtual bool same_side(const Vector3& a, const Vector3& b,
                         std::optional<std::span<const std::uint32_t>> candidates) const = 0;
  // The number of faces; faces 1 to this number take part in classification.
  virtual std::uint32_t face_count() const = 0;
  // The per-axis minimum and maximum of the face's corners.
  virtual std::pair<Vector3, Vector3> face_axis_aligned_bounding_box(std::uint32_t face) const = 0;
};

// A cube of the size octree. Geometry is single precision to keep boxes
// small; every comparison widens it to 64 bits. A box fills one cache line:
// a descent reads a box's centre and then its child, a dependent load per
// level, and a box spread over two lines cost two misses there.
struct alignas(64) GradingBox {
  // Slot s = x + 2y + 4z holds the octant above the centre on the axes whose
  // bit is set; a coordinate equal to the centre counts as below. 0 is no
  // child: box 0 is the root, nobody's child.
  std::array<std::uint32_t, 8> children{};
  std::array<float, 3> centre{};
  float half_side = 0.0f;
  // The wanted edge length in this box.
  double size = 0.0;
  // Meets a face of the front.
  bool cut = false;
  // Lies inside the front and is not cut.
  bool inner = false;
  // Its centre lies inside the front.
  bool centre_inside = false;

  Vector3 centre_position() const { return {centre[0], centre[1], centre[2]}; }
  double side() const { return 2.0 * static_cast<double>(half_side); }
  // The closed cube's bounds, widened to 64 bits.
  struct Bounds {
    Vector3 lower;
    Vector3 upper;
    // Whether the closed cube meets the closed box [lower, upper] (it misses
    // only when it lies beyond the box on some axis).
    bool meet(const Vector3& box_lower, const Vector3& box_upper) const {
      for (int axis = 0; axis < 3; ++axis) {
        if (lower[axis] > box_upper[axis] || box_lower[axis] > upper[axis]) return false;
      }
      return true;
    }
  };
  Bounds bounds() const {
    const double half = half_side;
    Bounds b;
    for (int axis = 0; axis < 3; ++axis) {
      const double c = centre[axis];
      b.lower[axis] = c - half;
      b.upper[axis] = c + half;
    }
    return b;
  }
  // The same test from the box alone; a caller testing one box against many
  // takes its bounds once.
  bool meets(const Vector3& lower, const Vector3& upper) const { return bounds().meet(lower, upper); }
};
static_assert(sizeof(GradingBox) == 64);

// The points whose descent from the root passes through a box: above
// `lower` and not above `upper` on every axis (its ancestors' centres, the
// rounding of child centres included), so a search can start from a nearby
// box instead of the root and still end in the same leaf. Kept apart from
// the boxes with the parent: a search climbing from a box reads only these.
struct BoxReach {
  static constexpr float kUnbounded = std::numeric_limits<float>::infinity();
  std::array<float, 3> lower{-kUnbounded, -kUnbounded, -kUnbounded};
  std::array<float, 3> upper{kUnbounded, kUnbounded, kUnbounded};
  std::uint32_t parent = 0;

  // Whether the point's descent from the root passes through the box. A
  // NaN or infinite coordinate may get no where it does: a search then only
  // starts further up.
  bool holds(const Vector3& point) const {
    for (int axis = 0; axis < 3; ++axis) {
      if (!(point[axis] > static_cast<double>(lower[axis])) || point[axis] > static_cast<double>(upper[axis])) {
        return false;
      }
    }
    return true;
  }
};

// An octree of grading boxes giving the wanted edge length at each point.
// Lowering the size at a point spreads to the neighbouring boxes, growing by
// at most `grading` times a box side per box away from the point.
struct LocalMeshSize {
  // Box 0 is the root; boxes are only added, children after their parent.
  std::vector<GradingBox> boxes;
  // 0.3 for the size grading from the surface, 1.0 for a block fill.
  double grading = 0.0;

  // Only the root: a cube anchored below `lower` by a fixed fraction of the
  // extent per axis, reaching at least 10 % beyond `upper`.
  static LocalMeshSize create(const Vector3& lower, const Vector3& upper, double grading);

  // Whether the root's single-precision centre and side are finite. Boxes
  // are halved from the root down to a wanted size, so a root that left the
  // single-precision range would halve into infinite boxes without end.
  bool has_finite_root() const;
  // Lowers the wanted size at the point and spreads the grading; a point
  // outside the root changes nothing. A negative size is an internal fault.
  void set_mesh_size(const Vector3& point, double size);
  // Notes the boxes and their sizes as they are now, for restore_mark. They
  // are copied only before the first change of a size or a box since, so a
  // meshing try that refines nothing copies nothing. The marks of a
  // classification (`cut`, `inner`, `centre_inside`) are not kept: every
  // classification from the first box sets them anew.
  void mark();
  // Gives back the boxes and sizes noted by the last mark (still noted for
  // the next restore); without a mark, changes nothing.
  void restore_mark();
  // Forgets the mark and what it kept.
  void drop_mark();
  // The size of the leaf reached from the root (no containment test: a point
  // beyond the root ends in a leaf on its border).
  double mesh_size(const Vector3& point) const;
  // The box number of that leaf.
  std::uint32_t leaf(const Vector3& point) const;
  // The same leaf, sought from box `near` up to the first box the point's
  // descent passes through and down from there.
  std::uint32_t leaf_from(std::uint32_t near, const Vector3& point) const;
  // The smallest side among the boxes that meet the box spanned by a and b;
  // 1e8 when the root misses it.
  double minimum_mesh_size(const Vector3& a, const Vector3& b) const;
  // The same, starting from one box.
  double minimum_side_in(std::uint32_t box, const Vector3& query_minimum, const Vector3& query_maximum) const;
  // Sets `cut` on every box that meets the closed box [lower, upper].
  void cut_boundary(const Vector3& lower, const Vector3& upper);
  // The same for each closed box [lower, upper] of the list, in one descent,
  // on the boxes numbered from `first` on; the earlier ones keep their mark.
  // A box's marks depend only on the boxes above it, so after boxes were
  // added the new ones alone need the regions again.
  void cut_boundaries(std::span<const std::pair<Vector3, Vector3>> regions, std::uint32_t first = 0);
  // Recomputes `inner` and `centre_inside` of every box against the front.
  // From `first` on, the boxes numbered below it keep theirs: for boxes added
  // since a classification against the same front.
  void find_inner_boxes(const BoundaryFront& front, std::uint32_t first = 0);
  // The centres of the boxes with `inner` set, in box order.
  std::vector<Vector3> inner_points() const;
  // The centres of the boxes with neither `inner` nor `cut`, in box order.
  std::vector<Vector3> outer_points() const;

 private:
  // A face number with its box, as classification narrows them per level.
  struct FaceBox {
    std::uint32_t face = 0;
    Vector3 lower;
    Vector3 upper;
  };
  // The positions in a face or region list that are still in play below a
  // box, one reused row per depth so the descent allocates only once.
  using DepthRows = std::vector<std::vector<std::uint32_t>>;
  // The recursive step of find_inner_boxes: box `box` below `parent`, with
  // the faces that met the parent in row `depth`.
  void classify(std::uint32_t box, std::uint32_t parent, std::size_t depth, std::span<const FaceBox> faces,
                DepthRows& rows, std::vector<std::uint32_t>& segment_faces, const BoundaryFront& front,
                std::uint32_t first, const std::vector<bool>& leads);
  // The recursive step of minimum_side_in.
  double least_side_below(std::uint32_t box, const Vector3& query_minimum, const Vector3& query_maximum) const;
  // The recursive step of cut_boundaries: box `box` with the regions that met
  // its parent in row `depth`.
  void cut_below(std::uint32_t box, std::size_t depth, std::span<const std::pair<Vector3, Vector3>> regions,
                 DepthRows& rows, std::uint32_t first, const std::vector<bool>& leads);
  // Per box, whether it or a box below it is numbered `first` or later: the
  // descents after an addition visit only those.
  std::vector<bool> leading_to(std::uint32_t first) const;
  const GradingBox& box_at(std::uint32_t box) const {
    if (box >= boxes.size()) [[unlikely]] no_box(box);
    return boxes[box];
  }
  [[noreturn]] static void no_box(std::uint32_t box);
  // A point still to size, with the box its search starts from; the
  // worklist is kept for its room (the surface sizes one point per cage
  // triangle).
  struct SizeItem {
    Vector3 point;
    double size;
    std::uint32_t near;
  };
  std::vector<SizeItem> stack_;
  // Per box, its parent and where its descents come from.
  std::vector<BoxReach> reaches_;
  // Appends the child of `parent` in slot `slot` and returns its number.
  std::uint32_t add_child(std::uint32_t parent, int slot);
  // Whether a mark is set, and the tree as it was then once it has changed.
  bool marked_ = false;
  std::shared_ptr<const LocalMeshSize> before_change_;
  // Keeps the marked tree before its first change.
  void keep_marked();
};

}  // namespace vossic::tools::tetrahedralize::local_mesh_size

namespace vossic::tools::tetrahedralize {
using local_mesh_size::BoundaryFront;
using local_mesh_size::GradingBox;
using local_mesh_size::LocalMeshSize;
}  // namespace vossic::tools::tetrahedralize
