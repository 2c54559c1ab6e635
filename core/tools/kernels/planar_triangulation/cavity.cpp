/*
 * Grows the cavity of a new point, fans new triangles over its boundary, and swaps a set of old
 * triangles for new ones while repairing the links around them. The steps feed each other: cavity
 * yields the triangles and sides, fill_cavity turns the sides into corner triples, and replace can
 * take both. fill_cavity reads the old triangles, so it has to run before replace frees their
 * slots. cavity and replace share stamps_, and each takes a fresh stamp, which ends the set marked
 * before it without clearing the list.
 */
#include <algorithm>

#include "core/index/pair_key.hpp"
#include "core/tools/kernels/planar_triangulation/constrained_triangulation.hpp"
#include "core/geometry/predicates.hpp"
#include "core/tools/kernels/planar_triangulation/sliced_room.hpp"

namespace vossic::tools::planar_triangulation::constrained_triangulation {

std::uint32_t ConstrainedTriangulation::next_stamp() {
  ++stamp_;
  if (stamp_ == 0) {
    // The counter wrapped: old stamps could match again, so clear them.
    std::fill(stamps_.begin(), stamps_.end(), 0u);
    // Zero is the stamp add_triangle gives a new triangle, so restarting at 1 keeps new triangles
    // out of the current set.
    stamp_ = 1;
  }
  return stamp_;
}

bool ConstrainedTriangulation::in_set(std::uint32_t t, std::uint32_t stamp) const {
  triangle(t);  // checks the index
  return stamps_[t] == stamp;
}

std::expected<void, PlanarError> ConstrainedTriangulation::cavity(const Seeds& seeds, std::uint32_t on_subsegment,
                                                                  Vector2 p, Cavity& out, const CancelFlag& cancel) {
  out.triangles.clear();
  out.boundary.clear();
  const std::uint32_t stamp = next_stamp();
  stack_.clear();
  for (const std::uint32_t seed : seeds.list()) {
    triangle(seed);  // checks the index
    // Seeds join without a circle test. Stamping a triangle when it is listed, not when it is
    // popped, keeps one reached from two sides from being listed twice.
    stamps_[seed] = stamp;
    out.triangles.push_back(seed);
    stack_.push_back(seed);
  }
  for (std::uint32_t grown = 0; !stack_.empty(); ++grown) {
    if (cancelled_at(grown, cancel)) return std::unexpected(PlanarError::Cancelled);
    const std::uint32_t t = stack_.back();
    stack_.pop_back();
    for (std::uint32_t e = 0; e < 3; ++e) {
      const Triangle& current = triangles[t];
      const std::uint32_t n = current.neighbours[e];
      if (n == kAbsent || in_set(n, stamp)) continue;
      const std::uint32_t mark = current.subsegments[e];
      // A marked edge stops the growth even if the circle beyond it holds p, which keeps
      // constrained edges in the mesh; the one exception is on_subsegment.
      if (mark != kAbsent && !(on_subsegment != kAbsent && mark == on_subsegment)) continue;
      const TriangleCorners& c = triangles[n].vertices;
      if (geometry::predicates::in_circle(position(c[0]), position(c[1]), position(c[2]), p) != 1) continue;
      stamps_[n] = stamp;
      out.triangles.push_back(n);
      stack_.push_back(n);
    }
  }
  // The sides are collected in a second pass because membership is final only once growth ends: a
  // neighbour rejected across one edge may still have joined later through another.
  for (std::uint32_t k = 0; k < out.triangles.size(); ++k) {
    if (cancelled_at(k, cancel)) return std::unexpected(PlanarError::Cancelled);
    const std::uint32_t t = out.triangles[k];
    const Triangle& current = triangles[t];
    for (std::uint32_t e = 0; e < 3; ++e) {
      // Left out even where nothing lies across it. With p on that subsegment, say on edge 4-7, a
      // side here would make fill_cavity build the flat triangle p, 4, 7.
      if (on_subsegment != kAbsent && current.subsegments[e] == on_subsegment) continue;
      const std::uint32_t n = current.neighbours[e];
      if (n != kAbsent && in_set(n, stamp)) continue;
      out.boundary.push_back({t, e});
    }
  }
  return {};
}

void ConstrainedTriangulation::fill_cavity(std::span<const Side> boundary, std::uint32_t p,
                                           std::vector<TriangleCorners>& out) const {
  for (const Side& side : boundary) {
    const Triangle& t = triangle(side.triangle);
    // Edges run with the interior on their left, so this order is counter-clockwise when p lies
    // left of the side. Edge 0 of the new triangle, opposite p, is then the boundary side itself.
    out.push_back({p, t.start(side.edge), t.end(side.edge)});
  }
}

namespace {
// Makes room for `count` entries in an empty list, at least doubling its room.
template <typename T>
void make_room(std::vector<T>& list, std::size_t count) {
  // With room for 100 entries, a count of 120 reserves 200 and a count of 300 reserves 300, so
  // slowly rising counts do not reallocate each time.
  if (list.capacity() < count) list.reserve(std::max(count, 2 * list.capacity()));
}

// The bucket of a directed edge among 2^bits (Fibonacci hashing of the pair).
std::uint32_t edge_bucket(std::uint32_t start, std::uint32_t end, int bits) {
  // Keeps the top bits of the product. bits must be at least 1, since shifting a 64-bit value by
  // 64 is undefined; index() starts at 1 for that reason.
  return static_cast<std::uint32_t>((index::pair_key(start, end) * 0x9E37'79B9'7F4A'7C15ull) >> (64 - bits));
}
}  // namespace

// Ten triangles give 30 entries, which need at least 60 buckets and so get 64, with bucket_bits at
// 6. The chains are built anew from all entries on each call.
bool ConstrainedTriangulation::EdgeTable::index(const CancelFlag& cancel) {
  // At least twice as many buckets as entries keeps the chains short.
  bucket_bits = 1;
  while ((std::size_t{1} << bucket_bits) < 2 * entries.size()) ++bucket_bits;
  if (!assign_sliced(heads, std::size_t{1} << bucket_bits, kAbsent, cancel)) return false;
  for (std::uint32_t i = 0; i < entries.size(); ++i) {
    if (cancelled_at(i, cancel)) return false;
    const std::uint32_t bucket = edge_bucket(entries[i].start, entries[i].end, bucket_bits);
    entries[i].next = heads[bucket];
    heads[bucket] = i;
  }
  return true;
}

// Needs index() to have run since the last add. The direction counts: an entry for 3 to 8 does not
// answer a search for 8 to 3.
const ConstrainedTriangulation::EdgeEntry* ConstrainedTriangulation::EdgeTable::find(std::uint32_t start,
                                                                                     std::uint32_t end) const {
  for (std::uint32_t i = heads[edge_bucket(start, end, bucket_bits)]; i != kAbsent; i = entries[i].next) {
    if (entries[i].start == start && entries[i].end == end) return &entries[i];
  }
  return nullptr;
}

// Collects the outline of the old set while killing it, makes the new triangles and lists their
// edges, then links each new edge either to another new triangle or to what lay across the
// outline.
std::expected<NewTriangles, PlanarError> ConstrainedTriangulation::replace(std::span<const std::uint32_t> old,
                                                                           std::span<const TriangleCorners> fresh,
                                                                           const CancelFlag& cancel) {
  // One count of steps over all the loops below, for reading the flag.
  std::uint32_t step = 0;
  const auto cancelled = [&] { return cancelled_at(step++, cancel); };
  // New triangles take the old ones' slots and the free ones first; the
  // rest go at the end of the store.
  const std::size_t reused = free_.size() + old.size();
  // With 5 free slots and 4 old triangles, 12 new ones append 3 and 6 new ones append none.
  const std::size_t appended = fresh.size() > reused ? fresh.size() - reused : 0;
  if (!make_room_sliced(triangles, triangles.size() + appended, cancel) ||
      !make_room_sliced(stamps_, stamps_.size() + appended, cancel) ||
      !make_room_sliced(free_, free_.size() + old.size(), cancel)) {
    return std::unexpected(PlanarError::Cancelled);
  }
  const std::uint32_t stamp = next_stamp();
  for (const std::uint32_t t : old) {
    triangle(t);  // checks the index
    stamps_[t] = stamp;
  }
  // Room for the whole replace before its loops: a list growing inside them
  // would copy itself into fresh memory in one step between two reads of
  // the flag. The lists are empty here, so making room copies nothing.
  outer_.entries.clear();
  inner_.entries.clear();
  made_.clear();
  make_room(outer_.entries, 3 * old.size());
  make_room(inner_.entries, 3 * fresh.size());
  make_room(made_, fresh.size());
  for (const std::uint32_t t : old) {
    if (cancelled()) return std::unexpected(PlanarError::Cancelled);
    kill(t);
    // A killed triangle keeps its links and marks until its slot is taken again, so they must be
    // read in this loop, before add_triangle overwrites them.
    const Triangle& dead = triangles[t];
    for (std::uint32_t e = 0; e < 3; ++e) {
      const std::uint32_t n = dead.neighbours[e];
      // An edge between two old triangles vanishes with them, and its mark is not carried over.
      if (n != kAbsent && stamps_[n] == stamp) continue;
      outer_.add({dead.start(e), dead.end(e), kAbsent, n, dead.subsegments[e]});
    }
  }
  for (const TriangleCorners& corners : fresh) {
    if (cancelled()) return std::unexpected(PlanarError::Cancelled);
    const std::uint32_t t = add_triangle(corners);
    for (std::uint32_t k = 0; k < 3; ++k) {
      inner_.add({corners[(k + 1) % 3], corners[(k + 2) % 3], kAbsent, t, kAbsent});
    }
    made_.push_back(t);
  }
  if (!outer_.index(cancel) || !inner_.index(cancel)) return std::unexpected(PlanarError::Cancelled);
  for (const std::uint32_t t : made_) {
    if (cancelled()) return std::unexpected(PlanarError::Cancelled);
    for (std::uint32_t k = 0; k < 3; ++k) {
      const std::uint32_t u = triangles[t].start(k);
      const std::uint32_t w = triangles[t].end(k);
      // Two triangles sharing an edge run along it in opposite directions, hence the swapped ends.
      // New neighbours are tried first, and such an edge stays unmarked.
      if (const EdgeEntry* inner = inner_.find(w, u)) {
        triangles[t].neighbours[k] = inner->triangle;
        continue;
      }
      // Here the ends are not swapped: the new triangle lies on the same side of the outline as
      // the old one, so its edge runs the same way.
      const EdgeEntry* outer = outer_.find(u, w);
      if (outer == nullptr) continue;
      triangles[t].neighbours[k] = outer->triangle;
      triangles[t].subsegments[k] = outer->subsegment;
      if (outer->triangle == kAbsent) continue;
      Triangle& across = triangle(outer->triangle);
      // The outside neighbour still links to the slot of the old triangle, which may already hold
      // some other new one, so its reversed edge must be pointed at t.
      for (std::uint32_t f = 0; f < 3; ++f) {
        if (across.start(f) == w && across.end(f) == u) {
          across.neighbours[f] = t;
          break;
        }
      }
    }
    for (const std::uint32_t v : triangles[t].vertices) {
      error::ensure(v < vertex_triangles.size(), "vertex index outside the store");
      // The entry may still name a killed triangle. When several new triangles share a vertex, the
      // last one made stays.
      vertex_triangles[v] = t;
    }
  }
  return NewTriangles(made_);
}

}  // namespace vossic::tools::planar_triangulation::constrained_triangulation
