#pragma once

// Meshes cross the boundary with flat index arrays (three u32 per triangle,
// four per tetrahedron, four doubles per colour); the core keeps them as
// fixed-size arrays of the same layout.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "ffi/boundary/checks.hpp"
#include "ffi/math/vectors.hpp"

namespace vossic::ffi::mesh {

using Triangle = std::array<std::uint32_t, 3>;
using Tetrahedron = std::array<std::uint32_t, 4>;
using Colour = std::array<double, 4>;
using FaceHoleTriple = std::array<std::uint32_t, 3>;

static_assert(sizeof(Triangle) == 12 && alignof(Triangle) == 4);
static_assert(sizeof(Tetrahedron) == 16 && alignof(Tetrahedron) == 4);
static_assert(sizeof(Colour) == 32 && alignof(Colour) == 8);

// Checks an input array of `count` records of N values (boundary::input_records)
// and copies it into core records.
template <typename Value, std::size_t N>
failure::Checked<std::vector<std::array<Value, N>>> read_records(const Value* pointer,
                                                                std::size_t count,
                                                                std::string_view name) {
  auto values = boundary::input_records(pointer, count, N, name);
  if (!values) return std::unexpected(values.error());
  std::vector<std::array<Value, N>> records(count);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = 0; j < N; ++j) records[i][j] = (*values)[i * N + j];
  }
  return records;
}

// Checks an input array and copies it as it is.
template <typename T>
failure::Checked<std::vector<T>> read_values(const T* pointer, std::size_t count,
                                             std::string_view name) {
  auto values = boundary::input_slice(pointer, count, name);
  if (!values) return std::unexpected(values.error());
  return std::vector<T>(values->begin(), values->end());
}

// Checks an input array of C vectors and copies it into core vectors.
template <typename CVector>
auto read_vectors(const CVector* pointer, std::size_t count, std::string_view name)
    -> failure::Checked<decltype(math::to_core(std::span<const CVector>()))> {
  auto values = boundary::input_slice(pointer, count, name);
  if (!values) return std::unexpected(values.error());
  return math::to_core(*values);
}

}  // namespace vossic::ffi::mesh
