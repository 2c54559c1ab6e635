#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/kernel/containers/point_rows.hpp"
#include "core/tools/tetrahedralize/kernel/mesh/mesh.hpp"

// The meshing front: the triangles of the surface and of the tetrahedra that
// no tetrahedron closes yet. Every face is gathered at its smallest corner in
// a small table of that point alone, where a face and its reverse cancel.
namespace vossic::tools::tetrahedralize::mesh {
namespace {

using elements::corner_bits;
using FaceKey = std::array<PointIndex, 3>;

// How many points ahead the elements are fetched into the cache.
constexpr PointIndex kPrefetchAhead = 4;

// Every face filed at a point starts there, so a slot keeps the other two
// corners; a free slot has 0 for its second corner (point numbers start at 1).
struct FaceSlot {
  PointIndex second = 0;
  PointIndex third = 0;
  std::uint32_t domain = 0;
};

// The remainder by a divisor fixed for one point's table, by a multiply: a
// division per probe was the table's largest cost. Exact for every 32-bit
// dividend and divisor.
class Remainder {
 public:
  explicit Remainder(std::uint32_t divisor)
      : divisor_(divisor), inverse_(~std::uint64_t{0} / divisor + 1) {}
  std::uint32_t of(std::uint32_t value) const {
    const std::uint64_t fraction = inverse_ * value;
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(fraction) * divisor_) >> 64);
  }

 private:
  std::uint64_t divisor_;
  std::uint64_t inverse_;
};

// Sorts a range that is usually a few entries long: insertion sort, the
// library's sort only for a long one.
template <typename Iterator, typename Less>
void sort_short(Iterator first, Iterator last, Less less) {
  constexpr std::ptrdiff_t kShort = 16;
  if (last - first > kShort) {
    std::sort(first, last, less);
    return;
  }
  for (Iterator i = first; i != last; ++i) {
    const auto moving = *i;
    Iterator j = i;
    for (; j != first && less(moving, *(j - 1)); --j) *j = *(j - 1);
    *j = moving;
  }
}

// A face kept from a table with its slot, which orders the open faces.
struct KeptFace {
  std::uint32_t slot = 0;
  FaceSlot face;
};

// An open-addressing table of the oriented faces at one point, laid in the
// caller's storage so that one allocation serves every point. The storage is
// left free by `take_open`, so a table starts without clearing. The slots
// written are listed, so the open faces are taken from those alone: a
// table has room for every face its point could file, and most of it stays
// free.
class PointFaceTable {
 public:
  PointFaceTable(std::vector<FaceSlot>& storage, std::vector<std::uint32_t>& written, PointIndex start,
                 std::size_t slots)
      : storage_(storage), written_(written), start_(start), size_(static_cast<std::uint32_t>(slots)),
        remainder_(size_) {
    if (storage_.size() < slots) storage_.resize(slots);
    // A face is written at most once per filing, and the table has a slot
    // for each filing its point can make.
    if (written_.size() < slots) written_.resize(slots);
  }

  // The slot of the face (start, second, third), if present.
  [[gnu::always_inline]] std::optional<std::uint32_t> find(PointIndex second, PointIndex third) const {
    const std::uint32_t slot = probe(second, third);
    return storage_[slot].second != 0 ? std::optional<std::uint32_t>(slot) : std::nullopt;
  }
  // Writes the face with the domain (a present face gets the new domain).
  [[gnu::always_inline]] void put(PointIndex second, PointIndex third, std::uint32_t domain) {
    const std::uint32_t slot = probe(second, third);
    storage_[slot] = {second, third, domain};
    if (written_count_ == size_) [[unlikely]] written_too_often();
    written_[written_count_++] = slot;
  }
  void set_domain(std::uint32_t slot, std::uint32_t domain) { storage_[slot].domain = domain; }
  std::uint32_t domain(std::uint32_t slot) const { return storage_[slot].domain; }

  // Appends the occupied slots with a domain, in slot order, and frees
  // every slot. Closed slots hold domain 0, and a slot written twice is
  // free by its second visit: each written slot is copied and kept by its
  // domain without a branch, as their mix defeats the branch predictor.
  void take_open(std::vector<KeptFace>& kept, std::vector<OpenElement>& out) {
    if (kept.size() < written_count_) kept.resize(written_count_);
    std::uint32_t count = 0;
    for (std::uint32_t w = 0; w < written_count_; ++w) {
      const std::uint32_t slot = written_[w];
      kept[count] = {slot, storage_[slot]};
      count += kept[count].face.domain != 0 ? 1 : 0;
      storage_[slot] = FaceSlot{};
    }
    const auto by_slot = [](const KeptFace& a, const KeptFace& b) { return a.slot < b.slot; };
    sort_short(kept.begin(), kept.begin() + count, by_slot);
    for (std::uint32_t k = 0; k < count; ++k) {
      out.push_back({{start_, kept[k].face.second, kept[k].face.third}, kept[k].face.domain});
    }
  }

 private:
  // The face's slot or the first free slot of its probe run; inline, as a
  // call per probe cost more than the probe.
  [[gnu::always_inline]] std::uint32_t probe(PointIndex second, PointIndex third) const {
    const std::uint64_t hash = 15 * std::uint64_t{second} + start_ + 41 * std::uint64_t{third};
    // A hash beyond 32 bits (corners past 2^26) takes the division.
    std::uint32_t slot = (hash >> 32) == 0 ? remainder_.of(static_cast<std::uint32_t>(hash))
                                           : static_cast<std::uint32_t>(hash % size_);
    // The table is sized so it never fills; the bound only guards that.
    for (std::uint32_t tries = 0; tries < size_; ++tries) {
      const FaceSlot& at = storage_[slot];
      if (at.second == 0 || (at.second == second && at.third == third)) return slot;
      if (++slot == size_) slot = 0;
    }
    error::fault("an open-element face table is full");
  }

  [[noreturn, gnu::noinline, gnu::cold]] static void written_too_often() {
    error::fault("an open-element face table is written more often than it has slots");
  }

  std::vector<FaceSlot>& storage_;
  std::vector<std::uint32_t>& written_;
  std::uint32_t written_count_ = 0;
  PointIndex start_;
  std::uint32_t size_;
  Remainder remainder_;
};

// The triangle rotated (cyclic order kept) to begin with its smallest corner.
FaceKey smallest_first(const FaceKey& t) {
  const auto first = std::min_element(t.begin(), t.end()) - t.begin();
  return {t[first], t[(first + 1) % 3], t[(first + 2) % 3]};
}

// Face f of a tetrahedron (in the rotated order, opposite corner f) started
// at its corner k: the element corners that follow k in the face.
constexpr std::array<std::array<std::array<int, 2>, 4>, 4> kFromCorner = [] {
  std::array<std::array<std::array<int, 2>, 4>, 4> table{};
  for (int f = 0; f < 4; ++f) {
    const auto& face = elements::kRotatedFaces[f];
    for (int i = 0; i < 3; ++i) table[f][face[i]] = {face[(i + 1) % 3], face[(i + 2) % 3]};
  }
  return table;
}();

// The faces other than face k (those through corner k), in face order.
constexpr std::array<std::array<int, 3>, 4> kOtherFaces{{{1, 2, 3}, {0, 2, 3}, {0, 1, 3}, {0, 1, 2}}};

// Exactly one bit set; the library's test is a call to a population count
// on the baseline instruction set.
bool single_bit(unsigned bits) { return bits != 0 && (bits & (bits - 1)) == 0; }

bool in_domain(std::uint32_t domain, std::uint32_t wanted) { return wanted == 0 || domain == wanted; }

using containers::PointRows;
using containers::smaller;

// The storage one point's table reuses from the last.
struct TableScratch {
  std::vector<FaceSlot> storage;
  std::vector<std::uint32_t> written;
  std::vector<KeptFace> kept;
};

// Appends the open faces that start at g, from the surface and volume
// elements filed there, in the table's slot order.
[[gnu::always_inline]] inline void open_faces_at(const Mesh& mesh, std::uint32_t domain, PointIndex g,
                                                 std::span<const std::uint32_t> surfaces,
                                                 std::span<const std::uint32_t> volumes, TableScratch& scratch,
                                                 std::vector<OpenElement>& out) {
  PointFaceTable table(scratch.storage, scratch.written, g, 2 * surfaces.size() + 4 * volumes.size());
  for (const std::uint32_t s : surfaces) {
    const SurfaceElement& element = mesh.surface_elements()[s];
    const FaceDescriptor& d = mesh.descriptor(element.descriptor);
    const auto [p, q, r] = element.corners;
    if (d.inner_domain != 0 && in_domain(d.inner_domain, domain)) {
      const FaceKey key = smallest_first({p, q, r});
      table.put(key[1], key[2], d.inner_domain);
    }
    if (d.outer_domain != 0 && in_domain(d.outer_domain, domain)) {
      const FaceKey key = smallest_first({p, r, q});
      table.put(key[1], key[2], d.outer_domain);
    }
  }
  // A face met from both sides within one domain is closed.
  const auto file_face = [&](PointIndex second, PointIndex third, std::uint32_t element_domain) __attribute__((always_inline)) {
    const std::optional<std::uint32_t> reverse = table.find(third, second);
    if (reverse) {
      if (table.domain(*reverse) == element_domain) table.set_domain(*reverse, 0);
    } else {
      table.put(second, third, element_domain);
    }
  };
  for (const std::uint32_t e : volumes) {
    const VolumeElement& element = mesh.volume_element(e);
    const auto& c = element.corners;
    // Which corners are g, and which are the element's smallest, as bits.
    const PointIndex smallest_corner = smaller(smaller(c[0], c[1]), smaller(c[2], c[3]));
    const unsigned at_bits = corner_bits(c, g);
    const unsigned least_bits = corner_bits(c, smallest_corner);
    if (single_bit(at_bits) && single_bit(least_bits)) [[likely]] {
      // With g and the smallest corner once each, the faces starting at g
      // are the three through g when g is the smallest, else the one
      // without the smallest.
      const int at = std::countr_zero(at_bits);
      const int least = std::countr_zero(least_bits);
      if (least != at) {
        const auto [second, third] = kFromCorner[least][at];
        file_face(c[second], c[third], element.domain);
        continue;
      }
      for (const int face : kOtherFaces[at]) {
        const auto [second, third] = kFromCorner[face][at];
        file_face(c[second], c[third], element.domain);
      }
      continue;
    }
    for (const auto& face : elements::kRotatedFaces) {
      const FaceKey corners{c[face[0]], c[face[1]], c[face[2]]};
      // Only the faces that start at g are filed here.
      if (std::min({corners[0], corners[1], corners[2]}) != g) continue;
      const FaceKey key = smallest_first(corners);
      file_face(key[1], key[2], element.domain);
    }
  }
  table.take_open(scratch.kept, out);
}

// Files each volume element of the domain at its two smallest corners
// (where its faces start) and each qualifying surface element at its
// smallest, at the points `wanted` takes, in element order.
template <typename Wanted>
void file_rows(const Mesh& mesh, std::uint32_t domain, Wanted wanted, PointRows& volume_rows,
               PointRows& surface_rows) {
  const auto qualifies = [&](const SurfaceElement& element) {
    const FaceDescriptor& d = mesh.descriptor(element.descriptor);
    return domain == 0 ? (d.inner_domain != 0 || d.outer_domain != 0)
                       : (d.inner_domain == domain || d.outer_domain == domain);
  };
  const auto smallest = [](const SurfaceElement& element) {
    return *std::min_element(element.corners.begin(), element.corners.end());
  };
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t e = 0; e < mesh.volume_elements().size(); ++e) {
      const VolumeElement& element = mesh.volume_element(e);
      if (!in_domain(element.domain, domain)) continue;
      for (const PointIndex k : containers::two_smallest(element.corners)) {
        // A number out of range is an internal fault, found when counting.
        if (pass == 0) {
          mesh.point(k);
          if (wanted(k)) volume_rows.count(k);
        } else if (wanted(k)) {
          volume_rows.file(k, static_cast<std::uint32_t>(e));
        }
      }
    }
    for (std::size_t s = 0; s < mesh.surface_elements().size(); ++s) {
      const SurfaceElement& element = mesh.surface_elements()[s];
      if (!qualifies(element)) continue;
      const PointIndex k = smallest(element);
      mesh.point(k);
      if (!wanted(k)) continue;
      if (pass == 0) surface_rows.count(k);
      else surface_rows.file(k, static_cast<std::uint32_t>(s));
    }
    if (pass == 0) {
      volume_rows.place();
      surface_rows.place();
    }
  }
}

}  // namespace

void Mesh::find_open_elements(std::uint32_t domain) {
  PointRows volume_rows(points_.size());
  PointRows surface_rows(points_.size());
  file_rows(*this, domain, [](PointIndex) { return true; }, volume_rows, surface_rows);

  open_elements_.clear();
  TableScratch scratch;
  for (PointIndex g = 1; g <= points_.size(); ++g) {
    // The elements of a row lie anywhere in their lists: fetch those of a
    // later point while this one's are read.
    if (g + kPrefetchAhead <= points_.size()) {
      for (const std::uint32_t e : volume_rows.row(g + kPrefetchAhead)) __builtin_prefetch(&volume_elements_[e]);
      for (const std::uint32_t s : surface_rows.row(g + kPrefetchAhead)) __builtin_prefetch(&surface_elements_[s]);
    }
    const auto surfaces = surface_rows.row(g);
    const auto volumes = volume_rows.row(g);
    if (surfaces.empty() && volumes.empty()) continue;
    open_faces_at(*this, domain, g, surfaces, volumes, scratch, open_elements_);
  }
  build_boundary_edges();
}

void Mesh::update_open_elements(std::uint32_t domain, std::size_t first_new_element) {
  // A point's table reads only the elements filed at it: the points where
  // no new element is filed give the faces they gave before, in the same
  // slots.
  std::vector<std::uint8_t> touched(points_.size() + 1, 0);
  for (std::size_t e = first_new_element; e < volume_elements_.size(); ++e) {
    const VolumeElement& element = volume_elements_[e];
    if (!in_domain(element.domain, domain)) continue;
    for (const PointIndex k : containers::two_smallest(element.corners)) {
      point(k);  // a number out of range is an internal fault
      touched[k] = 1;
    }
  }
  PointRows volume_rows(points_.size());
  PointRows surface_rows(points_.size());
  file_rows(*this, domain, [&](PointIndex k) { return touched[k] != 0; }, volume_rows, surface_rows);

  // The open faces are listed by their first corner, which is their
  // smallest: the kept ones are copied between the points searched again.
  std::vector<OpenElement> before = std::move(open_elements_);
  open_elements_.clear();
  open_elements_.reserve(before.size());
  std::size_t next = 0;
  TableScratch scratch;
  for (PointIndex g = 1; g <= points_.size(); ++g) {
    if (touched[g] == 0) continue;
    while (next < before.size() && before[next].corners[0] < g) open_elements_.push_back(before[next++]);
    while (next < before.size() && before[next].corners[0] == g) ++next;
    open_faces_at(*this, domain, g, surface_rows.row(g), volume_rows.row(g), scratch, open_elements_);
  }
  open_elements_.insert(open_elements_.end(), before.begin() + static_cast<std::ptrdiff_t>(next), before.end());
  build_boundary_edges();
}

void Mesh::free_open_elements_environment(std::uint32_t sweeps) {
  // Distance from the front counted in elements; 9999 means not reached.
  constexpr std::uint32_t kUnreached = 9999;
  std::vector<std::uint32_t> distance(points_.size(), kUnreached);
  for (const OpenElement& element : open_elements_) {
    for (const PointIndex k : element.corners) {
      point(k);
      distance[k - 1] = 1;
    }
  }
  // The corners of every live element are checked once, by the first pass
  // over them; the later passes read the same corners and skip the check,
  // which cost as much as the rest of their work.
  const auto least_distance = [&](const VolumeElement& element, auto checked) {
    const auto& c = element.corners;
    if constexpr (!decltype(checked)::value) {
      // One branch for the four corners (a number out of range wraps past
      // the count); the fault names the first bad one.
      const auto beyond = [&](PointIndex k) { return static_cast<unsigned>(PointIndex{k - 1} >= points_.size()); };
      if ((beyond(c[0]) | beyond(c[1]) | beyond(c[2]) | beyond(c[3])) != 0) [[unlikely]] {
        for (const PointIndex k : c) point(k);
      }
    }
    // Every distance is at most kUnreached, so the least of the corners'
    // is the element's.
    return smaller(smaller(distance[c[0] - 1], distance[c[1] - 1]), smaller(distance[c[2] - 1], distance[c[3] - 1]));
  };
  // The last sweep marks the frozen elements as it meets them: a mark would
  // go stale only if a later element of that sweep brought a corner from
  // beyond `sweeps` to `sweeps` or below, which takes an element at a
  // distance m below `sweeps` with a corner beyond m + 1. But a point has
  // its distance m by the end of sweep m − 2 (the open corners before the
  // first), so sweep m − 1, before the last, already brought the corners of
  // every element through it to m + 1 or below.
  const auto sweep = [&](bool last, auto checked) {
    // Distances change in place, so one sweep may carry one further along
    // the list order.
    for (VolumeElement& element : volume_elements_) {
      if (element.deleted) continue;
      // Only distances up to sweeps + 1 decide anything below, and a larger
      // one only ever passes on larger ones.
      const std::uint32_t k = least_distance(element, checked);
      if (last) element.frozen = k > sweeps;
      if (k > sweeps) continue;
      for (const PointIndex c : element.corners) distance[c - 1] = std::min(distance[c - 1], k + 1);
    }
  };
  for (std::uint32_t s = 0; s < sweeps; ++s) {
    if (s == 0) {
      sweep(sweeps == 1, std::false_type{});
    } else {
      sweep(s + 1 == sweeps, std::true_type{});
    }
  }
  if (sweeps == 0) {
    for (VolumeElement& element : volume_elements_) {
      if (!element.deleted) element.frozen = least_distance(element, std::false_type{}) > sweeps;
    }
  }
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (distance[i] > std::uint64_t{sweeps} + 1) points_[i].point_type = PointType::Fixed;
  }
}

}  // namespace vossic::tools::tetrahedralize::mesh
