#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "core/math/vector3.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

namespace vossic::tools::tetrahedralize::smoothing {

// Four doubles side by side. Each lane takes exactly the scalar operations
// of the shape badness in the scalar order (no contraction), so a lane holds
// the bits of the scalar form; the lanes share the square roots, divisions
// and products, which is most of what the minimiser's evaluations cost.
// The alignment is spelled out: a build without AVX would give the type only
// 16 bytes, where the AVX build of the evaluations expects the full width.
inline constexpr int kLanes = 4;
using Lanes = double __attribute__((vector_size(8 * kLanes), aligned(8 * kLanes)));

struct LaneVector {
  Lanes x;
  Lanes y;
  Lanes z;
};

// Below this magnitude no square, product or quotient of the badness
// overflows into a NaN: with every coordinate within it, each element's
// badness is a number or infinity.
inline constexpr double kCoordinateBound = 1e60;

inline bool within_coordinate_bound(const Vector3& v) {
  return std::abs(v.x) < kCoordinateBound && std::abs(v.y) < kCoordinateBound && std::abs(v.z) < kCoordinateBound;
}

// A point's star laid out for the minimiser: the shape badness (no target
// size) of every element with the point moved, and its gradient in the
// point, four elements at a time. Everything that does not move with the
// point (fixed corners, their edges, differences and cross products) is read
// and computed once. Sums run in the star's element order and give bit for
// bit the values of `badness::tetrahedron_badness` and
// `badness::tetrahedron_badness_gradient`.
class PointStar {
 public:
  // `bounded`: every corner of the star lies within the coordinate bound.
  void assign(const Mesh& mesh, std::span<const ElementIndex> elements, PointIndex point, bool bounded = false);

  // The badness sum with the point at `moved`.
  double value(const Vector3& moved) const;
  // The sum of the badness gradients in the point, one per corner slot that
  // holds it.
  Vector3 gradient(const Vector3& moved) const;
  // The badness sum, or the flat badness alone when an element is seen to be
  // inverted with the point at `moved`: the sum is then at least that, and
  // the rest of the star is not evaluated. Only a star assigned as bounded
  // takes the shortcut.
  double value_or_flat(const Vector3& moved) const;

 private:
  // Up to four elements whose corner `moving` (the same slot in each) is the point,
  // for the value: the other corners, the squared lengths of the edges
  // between them, and the fixed differences and cross product that the
  // triple product takes in the slot's order.
  struct ValueBlock {
    LaneVector fixed[3];
    Lanes fixed_edges[3];
    LaneVector first;
    LaneVector second;
    std::int32_t element[kLanes];
  };

  // Up to four elements for the gradient, each turned by the even permutation that
  // puts the point last: the three other corners, p1 − p0, p2 − p0, the
  // volume's derivative in the point, e01 + e02 and e12.
  struct GradientBlock {
    LaneVector corner[3];
    LaneVector first;
    LaneVector second;
    LaneVector volume_gradient;
    Lanes leading_edges;
    Lanes middle_edge;
    std::int32_t element[kLanes];
  };

  // An element that holds the point in more than one slot: evaluated one
  // slot at a time by the scalar functions.
  struct OtherElement {
    std::array<Vector3, 4> corners;
    unsigned moving;
    std::int32_t element;
  };

  // Computes the blocks' fixed differences, cross products and edges from
  // their placed corners.
  template <int Slot>
  void complete_value_blocks();
  void complete_gradient_blocks();
  // Fills a block's lanes from `first` on, which no element takes, with the
  // corners of its first lane.
  static void copy_first_lane(ValueBlock& block, int first);
  static void copy_first_lane(GradientBlock& block, int first);

  // Blocks kept from star to star: a new star overwrites them without
  // clearing, since it writes every lane of every block it uses.
  template <typename Block>
  struct Blocks {
    std::vector<Block> storage;
    std::size_t used = 0;

    void make_room(std::size_t blocks) {
      if (storage.size() < blocks) storage.resize(blocks);
    }
    Block& last() { return storage[used - 1]; }
    std::span<const Block> in_use() const { return {storage.data(), used}; }
    std::span<Block> in_use_mutable() { return {storage.data(), used}; }
  };

  // A value block's six squared edges in the badness's order and its triple
  // product, with the point at `m`.
  struct BlockTerms {
    Lanes edge[6];
    Lanes triple;
  };
  template <int Slot>
  static BlockTerms terms_of(const ValueBlock& block, const LaneVector& m);
  // Whether the block holds an element that is inverted with the point at `m`.
  template <int Slot>
  static bool block_inverted(const ValueBlock& block, const LaneVector& m);
  // Whether the block last found inverted is inverted with the point at `m`.
  bool hinted_block_inverted(const LaneVector& m) const;
  // Whether one of the slot's blocks is inverted with the point at `m`; the
  // first such block becomes the hint.
  template <int Slot>
  bool find_inverted(const LaneVector& m) const;
  // Writes the blocks' badnesses into values_; with StopAtFlat, tells whether
  // one of them holds an inverted element.
  template <int Slot, bool StopAtFlat>
  bool values_of(std::span<const ValueBlock> blocks, const LaneVector& moved) const;
  // Sums values_ (and the other elements) in the star's order.
  double sum_of_values(const Vector3& moved) const;
  // Hands each gradient block's gradients in the point to `take`; Bounded:
  // the star and the point lie within the coordinate bound.
  template <bool Bounded, typename Take>
  void gradients_of(const Vector3& moved, Take&& take) const;

  std::array<Blocks<ValueBlock>, 4> value_blocks_;
  Blocks<GradientBlock> gradient_blocks_;
  std::vector<OtherElement> others_;
  // Per element of the star: the slot of the point, or −1 for other elements.
  std::vector<std::int8_t> slots_;
  bool bounded_ = false;
  // What value_or_flat met last: nothing yet, a flat star (the block that
  // showed it is the hint) or a star with no inverted element. The
  // minimiser's first step inverts an element in nearly every star, and a
  // line search that stepped too far mostly meets the same element inverted
  // at its next, shorter step: volumes alone then tell that the star is
  // flat, without the badness of whole slots. After a star with none, most
  // are not flat and the whole pass comes first. Bench case: Cheese.
  enum class LastValue : std::uint8_t { None, Flat, NotFlat };
  mutable LastValue last_value_ = LastValue::None;
  mutable int hint_slot_ = 0;
  mutable std::size_t hint_block_ = 0;
  // Per element results, summed afterwards in the star's order.
  mutable std::vector<double> values_;
  mutable std::vector<Vector3> gradients_;
};

}  // namespace vossic::tools::tetrahedralize::smoothing
