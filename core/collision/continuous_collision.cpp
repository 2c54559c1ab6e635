#include "core/collision/continuous_collision.hpp"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <optional>
#include <set>

#include "core/collision/float_triangle.hpp"
#include "core/error/internal_fault.hpp"

namespace vossic::collision::continuous_collision {

namespace {

using sweep_and_prune::QuantizedAxisAlignedBoundingBox;

bool is_zero(const Vector3& v) { return v.x == 0.0 && v.y == 0.0 && v.z == 0.0; }

bool cells_overlap(const QuantizedAxisAlignedBoundingBox& a, const QuantizedAxisAlignedBoundingBox& b) {
  for (int k = 0; k < 3; ++k) {
    if (!(a.min[k] <= b.max[k] && b.min[k] <= a.max[k])) return false;
  }
  return true;
}

Vector3 extent(const Collider& c) { return c.bounds.maximum - c.bounds.minimum; }

// Adds with the wrap-around of the signed 32-bit scheduling numbers.
std::int32_t wrapping_add(std::int32_t a, std::int32_t b) {
  return colliders::as_signed(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

// The most sub-steps one sweep takes (see sweep).
constexpr std::int32_t kMostSubsteps = 1 << 8;

// Where a fast mover ended: stopped at a time (s from the substep start) or not.
struct StopRecord {
  bool stopped = false;
  float time = 0.0f;
};

}  // namespace

std::int32_t to_int32_or_lowest(double value) {
  if (value > -2147483649.0 && value < 2147483648.0) return static_cast<std::int32_t>(value);
  return std::numeric_limits<std::int32_t>::min();
}

ContinuousSweep ContinuousCollision::sweep(std::vector<QuantizedAxisAlignedBoundingBox> boxes,
                                           std::span<const std::uint32_t> fast_movers) const {
  const std::size_t count = pass_.size();
  const double dt = pass_.input.dt;
  error::ensure(boxes.size() == count, "one quantised box per collider");

  std::vector<char> fast(count, 0);
  for (std::uint32_t c : fast_movers) {
    error::ensure(c < count, "fast mover is a collider");
    fast[c] = 1;
  }

  // Speed ratios: how many sixths of its box diagonal each fast mover covers
  // in the substep. The fastest moves at every sub-step, the others at every
  // p-th, so one very fast island does not make all of them pay.
  std::vector<float> ratios;
  ratios.reserve(fast_movers.size());
  double largest = 0.0;
  for (std::uint32_t c : fast_movers) {
    const Collider& collider = *pass_.colliders[c];
    const float ratio = to_float(6.0 * collider.velocity.length() * dt / extent(collider).length());
    ratios.push_back(ratio);
    if (static_cast<double>(ratio) > largest) largest = ratio;  // NaN never wins
  }
  std::vector<std::int32_t> periods;
  periods.reserve(ratios.size());
  for (float ratio : ratios) periods.push_back(to_int32_or_lowest(largest / static_cast<double>(ratio) + 0.5));
  // An enormous ratio (a box of zero extent) gives a negative count: no
  // sub-steps run and the pairs come from the current boxes alone.
  // The count is bounded: a finite but enormous speed (a gravity of 1e11, say)
  // would ask for up to 2^31 sub-steps, each with its surface tests, minutes
  // of one step. Up to a speed ratio of 6 * 256 a sub-step still moves an
  // island less than its own box diagonal (a 1 cm box at 240 substeps per
  // second: about 1 km/s), beyond what a scene simulates.
  const std::int32_t substeps = std::min(to_int32_or_lowest(largest + 1.0), kMostSubsteps);

  std::vector<StopRecord> stops(count);
  std::set<std::uint32_t> left_world;
  if (substeps >= 1) {
    const double h = dt / substeps;
    std::vector<std::int32_t> next(fast_movers.size(), 0);
    std::vector<char> moved(count, 0);
    std::vector<std::uint32_t> moved_list;
    std::size_t running = fast_movers.size();
    double t = 0.0;
    // Once every fast mover is stopped nothing moves or is tested any more.
    for (std::int32_t s = 0; s < substeps && running > 0; ++s, t += h) {
      for (std::uint32_t c : moved_list) moved[c] = 0;
      moved_list.clear();

      for (std::size_t k = 0; k < fast_movers.size(); ++k) {
        const std::uint32_t c = fast_movers[k];
        if (stops[c].stopped || s < next[k]) continue;
        next[k] = wrapping_add(s, periods[k]);
        moved[c] = 1;
        moved_list.push_back(c);
        const Collider& collider = *pass_.colliders[c];
        const Vector3 shift = collider.velocity * t;
        const AxisAlignedBoundingBox box{collider.bounds.minimum + shift, collider.bounds.maximum + shift};
        const QuantizedAxisAlignedBoundingBox cells = colliders::world_quantiser.quantize(box);
        if (!cells.inside) left_world.insert(c);
        boxes[c] = cells;
      }

      const double t_float = to_float(t);
      const auto offset = [&](std::uint32_t x) {
        if (!fast[x]) return Vector3{};
        const double tau = stops[x].stopped ? static_cast<double>(stops[x].time) : t_float;
        return pass_.colliders[x]->velocity * tau;
      };
      for (std::uint32_t i : moved_list) {
        for (std::uint32_t j = 0; j < count; ++j) {
          if (j == i) continue;
          if (j < i && moved[j]) continue;  // taken from j's side
          if (stops[i].stopped && stops[j].stopped) continue;
          if (!cells_overlap(boxes[i], boxes[j])) continue;
          if (!pass_.admits(i, j)) continue;
          const Collider& ci = *pass_.colliders[i];
          const Collider& cj = *pass_.colliders[j];
          const double travel = colliders::travel_measure((ci.velocity - cj.velocity).length_squared(), dt);
          if (travel <= extent(ci).length_squared() && travel <= extent(cj).length_squared()) continue;
          if (!touch(i, offset(i), j, offset(j))) continue;
          for (std::uint32_t x : {i, j}) {
            if (!fast[x] || stops[x].stopped) continue;
            stops[x] = {true, to_float(t)};
            --running;
          }
        }
      }
    }
  }

  ContinuousSweep result;
  // A stopped fast mover keeps its box of the last sub-step it moved at; the
  // others are tested at their current positions.
  for (std::uint32_t c : fast_movers) {
    if (!stops[c].stopped) boxes[c] = colliders::world_quantiser.quantize(pass_.colliders[c]->bounds);
  }
  for (std::uint32_t m : fast_movers) {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (i == m || (i < m && fast[i])) continue;  // a pair of two fast movers comes from the smaller side
      if (cells_overlap(boxes[m], boxes[i]) && pass_.admits(m, i)) result.pairs.emplace_back(std::min(m, i), std::max(m, i));
    }
  }
  std::sort(result.pairs.begin(), result.pairs.end());
  for (std::uint32_t i = 0; i < count; ++i) {
    if (stops[i].stopped) result.stops.push_back({i, pass_.colliders[i]->velocity * static_cast<double>(stops[i].time)});
  }
  result.left_world.assign(left_world.begin(), left_world.end());
  return result;
}

bool ContinuousCollision::touch(std::uint32_t a, const Vector3& offset_a, std::uint32_t b,
                                const Vector3& offset_b) const {
  error::ensure(a < pass_.size() && b < pass_.size(), "collider index is in range");
  const Collider& ca = *pass_.colliders[a];
  const Collider& cb = *pass_.colliders[b];
  // A translated copy keeps the tree (or its absence), so a missing tree
  // decides before any copy is made.
  if (!ca.tree || !cb.tree) return false;
  std::optional<Collider> moved_a;
  std::optional<Collider> moved_b;
  const Collider& at = is_zero(offset_a) ? ca : moved_a.emplace(ca.translated(offset_a));
  const Collider& bt = is_zero(offset_b) ? cb : moved_b.emplace(cb.translated(offset_b));
  return !at.tree->collide(at.mesh(), *bt.tree, bt.mesh()).empty();
}

}  // namespace vossic::collision::continuous_collision
