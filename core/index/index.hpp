#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace vossic::index {

// A 32-bit index that only compares with indices of its own kind, so a node
// index can never be passed where a tetrahedron index is expected. Ordered by
// value: the simulation keys ordered maps with these.
template <typename Tag>
struct TypedIndex {
  std::uint32_t value = 0;

  constexpr TypedIndex() = default;
  constexpr explicit TypedIndex(std::uint32_t v) : value(v) {}

  constexpr std::uint32_t get() const { return value; }
  // The value widened for subscripting arrays.
  constexpr std::size_t as_size() const { return value; }

  constexpr auto operator<=>(const TypedIndex&) const = default;
};

struct NodeTag {};
struct TetrahedronTag {};
struct ObjectTag {};
struct MaterialTag {};

using NodeIndex = TypedIndex<NodeTag>;
using TetrahedronIndex = TypedIndex<TetrahedronTag>;
using ObjectIndex = TypedIndex<ObjectTag>;
using MaterialIndex = TypedIndex<MaterialTag>;

}  // namespace vossic::index

// Lookups in the tools may use hash maps; iteration order never depends on it.
template <typename Tag>
struct std::hash<vossic::index::TypedIndex<Tag>> {
  std::size_t operator()(const vossic::index::TypedIndex<Tag>& i) const noexcept {
    return std::hash<std::uint32_t>{}(i.value);
  }
};

namespace vossic {
using index::MaterialIndex;
using index::NodeIndex;
using index::ObjectIndex;
using index::TetrahedronIndex;
}  // namespace vossic
