#include <algorithm>
#include <span>
#include <utility>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/tools/tetrahedralize/containers/point_rows.hpp"
#include "core/tools/tetrahedralize/mesh.hpp"

// The meshing front: the triangles of the surface and of the tetrahedra that
// no tetrahedron closes yet. Every face is gathered at its smallest corner in
// a small table of that point alone, where a face and its reverse cancel.
namespace vossic::tools::tetrahedralize::mesh {
namespace {

using FaceKey = std::array<PointIndex, 3>;

// How many points ahead the elements are fetched into the cache.
constexpr PointIndex kPrefetchAhead = 4;

struct FaceSlot {
  bool occupied = false;
  FaceKey key{};
  std::uint32_t domain = 0;
};

// An open-addressing table of the oriented faces at one point, laid in the
// caller's storage so that one allocation serves every point.
class PointFaceTable {
 public:
  PointFaceTable(std::vector<FaceSlot>& storage, std::size_t slots) : slots_(storage) { slots_.assign(slots, FaceSlot{}); }

  // The slot of the key, if present.
  std::optional<std::size_t> find(const FaceKey& key) const {
    const std::size_t slot = probe(key);
    return slots_[slot].occupied ? std::optional<std::size_t>(slot) : std::nullopt;
  }
  // Writes the key with the domain (a present key gets the new domain).
  void put(const FaceKey& key, std::uint32_t domain) {
    FaceSlot& slot = slots_[probe(key)];
    slot = {true, key, domain};
  }
  void set_domain(std::size_t slot, std::uint32_t domain) { slots_[slot].domain = domain; }
  std::uint32_t domain(std::size_t slot) const { return slots_[slot].domain; }

  // The occupied slots with a domain, in slot order.
  void append_open(std::vector<OpenElement>& out) const {
    for (const FaceSlot& slot : slots_) {
      if (slot.occupied && slot.domain != 0) out.push_back({slot.key, slot.domain});
    }
  }

 private:
  // The key's slot or the first free slot of its probe run.
  std::size_t probe(const FaceKey& key) const {
    const std::uint64_t size = slots_.size();
    std::uint64_t slot = (15 * std::uint64_t{key[1]} + key[0] + 41 * std::uint64_t{key[2]}) % size;
    // The table is sized so it never fills; the bound only guards that.
    for (std::uint64_t tries = 0; tries < size; ++tries) {
      const FaceSlot& at = slots_[slot];
      // Number by number: the array's own comparison is a library call.
      if (!at.occupied || (at.key[0] == key[0] && at.key[1] == key[1] && at.key[2] == key[2])) return slot;
      if (++slot == size) slot = 0;
    }
    error::fault("an open-element face table is full");
  }

  std::vector<FaceSlot>& slots_;
};

// The triangle rotated (cyclic order kept) to begin with its smallest corner.
FaceKey smallest_first(const FaceKey& t) {
  const auto first = std::min_element(t.begin(), t.end()) - t.begin();
  return {t[first], t[(first + 1) % 3], t[(first + 2) % 3]};
}

bool in_domain(std::uint32_t domain, std::uint32_t wanted) { return wanted == 0 || domain == wanted; }

using containers::PointRows;

}  // namespace

void Mesh::find_open_elements(std::uint32_t domain) {
  // Each volume element is filed at its two smallest corners (where its
  // faces start), each qualifying surface element at its smallest.
  const auto qualifies = [&](const SurfaceElement& element) {
    const FaceDescriptor& d = descriptor(element.descriptor);
    return domain == 0 ? (d.inner_domain != 0 || d.outer_domain != 0)
                       : (d.inner_domain == domain || d.outer_domain == domain);
  };
  const auto smallest = [](const SurfaceElement& element) {
    return *std::min_element(element.corners.begin(), element.corners.end());
  };
  PointRows volume_rows(points.size());
  PointRows surface_rows(points.size());
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t e = 0; e < volume_elements.size(); ++e) {
      const VolumeElement& element = volume_elements[e];
      if (!in_domain(element.domain, domain)) continue;
      for (const PointIndex k : containers::two_smallest(element.corners)) {
        point(k);  // a number out of range is an internal fault
        if (pass == 0) volume_rows.count(k);
        else volume_rows.file(k, static_cast<std::uint32_t>(e));
      }
    }
    for (std::size_t s = 0; s < surface_elements.size(); ++s) {
      const SurfaceElement& element = surface_elements[s];
      if (!qualifies(element)) continue;
      const PointIndex k = smallest(element);
      point(k);
      if (pass == 0) surface_rows.count(k);
      else surface_rows.file(k, static_cast<std::uint32_t>(s));
    }
    if (pass == 0) {
      volume_rows.place();
      surface_rows.place();
    }
  }

  open_elements.clear();
  std::vector<FaceSlot> storage;
  for (PointIndex g = 1; g <= points.size(); ++g) {
    // The elements of a row lie anywhere in the list: fetch those of a later
    // point while this one's are read.
    if (g + kPrefetchAhead <= points.size()) {
      for (const std::uint32_t e : volume_rows.row(g + kPrefetchAhead)) __builtin_prefetch(&volume_elements[e]);
    }
    const auto surfaces = surface_rows.row(g);
    const auto volumes = volume_rows.row(g);
    if (surfaces.empty() && volumes.empty()) continue;
    PointFaceTable table(storage, 2 * surfaces.size() + 4 * volumes.size());
    for (const std::uint32_t s : surfaces) {
      const SurfaceElement& element = surface_elements[s];
      const FaceDescriptor& d = descriptor(element.descriptor);
      const auto [p, q, r] = element.corners;
      if (d.inner_domain != 0 && in_domain(d.inner_domain, domain)) {
        table.put(smallest_first({p, q, r}), d.inner_domain);
      }
      if (d.outer_domain != 0 && in_domain(d.outer_domain, domain)) {
        table.put(smallest_first({p, r, q}), d.outer_domain);
      }
    }
    for (const std::uint32_t e : volumes) {
      const VolumeElement& element = volume_elements[e];
      for (const auto& face : elements::kRotatedFaces) {
        const FaceKey corners{element.corners[face[0]], element.corners[face[1]], element.corners[face[2]]};
        // Only the faces that start at g are filed here.
        if (std::min({corners[0], corners[1], corners[2]}) != g) continue;
        const FaceKey key = smallest_first(corners);
        const std::optional<std::size_t> reverse = table.find({key[0], key[2], key[1]});
        if (reverse) {
          // A face met from both sides within one domain is closed.
          if (table.domain(*reverse) == element.domain) table.set_domain(*reverse, 0);
        } else {
          table.put(key, element.domain);
        }
      }
    }
    table.append_open(open_elements);
  }
  build_boundary_edges();
}

void Mesh::free_open_elements_environment(std::uint32_t sweeps) {
  // Distance from the front counted in elements; 9999 means not reached.
  constexpr std::uint32_t kUnreached = 9999;
  std::vector<std::uint32_t> distance(points.size(), kUnreached);
  for (const OpenElement& element : open_elements) {
    for (const PointIndex k : element.corners) {
      point(k);
      distance[k - 1] = 1;
    }
  }
  auto least_distance = [&](const VolumeElement& element) {
    std::uint32_t least = kUnreached;
    for (const PointIndex k : element.corners) {
      point(k);
      least = std::min(least, distance[k - 1]);
    }
    return least;
  };
  for (std::uint32_t sweep = 0; sweep < sweeps; ++sweep) {
    // Distances change in place, so one sweep may carry one further along
    // the list order.
    for (const VolumeElement& element : volume_elements) {
      if (element.deleted) continue;
      const std::uint32_t k = least_distance(element);
      if (k > kUnreached - 1) continue;
      for (const PointIndex c : element.corners) distance[c - 1] = std::min(distance[c - 1], k + 1);
    }
  }
  for (VolumeElement& element : volume_elements) {
    if (!element.deleted) element.frozen = least_distance(element) > sweeps;
  }
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (distance[i] > std::uint64_t{sweeps} + 1) points[i].point_type = PointType::Fixed;
  }
}

}  // namespace vossic::tools::tetrahedralize::mesh
