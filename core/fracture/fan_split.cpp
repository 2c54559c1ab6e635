#include "core/fracture/fan_split.hpp"

#include <map>

#include "core/error/internal_fault.hpp"

namespace vossic::fracture::fan_split {

namespace {

std::uint32_t root_of(std::span<const std::uint32_t> parents, std::uint32_t position) {
  // A chain longer than the array can only be a cycle.
  for (std::size_t walked = 0; walked <= parents.size(); ++walked) {
    error::ensure(position < parents.size(), "a union-find parent lies in its array");
    const std::uint32_t parent = parents[position];
    if (parent == position) return position;
    position = parent;
  }
  error::fault("a union-find parent chain ends at a root");
}

}  // namespace

std::vector<std::uint32_t> fan_components(std::span<const std::uint32_t> parents) {
  std::vector<std::uint32_t> components(parents.size());
  std::map<std::uint32_t, std::uint32_t> number_of_root;
  for (std::uint32_t i = 0; i < parents.size(); ++i) {
    const std::uint32_t root = root_of(parents, i);
    const auto entry =
        number_of_root.try_emplace(root, static_cast<std::uint32_t>(number_of_root.size())).first;
    components[i] = entry->second;
  }
  return components;
}

}  // namespace vossic::fracture::fan_split
