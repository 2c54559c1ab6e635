/*
 * Decides whether a host's surface can be worked on, reading its lists without changing them.
 * Lengths are compared first, then vertex indices, then the numbers themselves, and the first
 * failure returns at once.
 */
#include "core/tools/common/surface_mesh.hpp"

#include <cmath>
#include <limits>
#include <type_traits>

namespace vossic::tools::surface_mesh {

namespace {

bool finite(const Vector2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }

bool finite(const std::array<double, 4>& colour) {
  for (double component : colour) {
    if (!std::isfinite(component)) return false;
  }
  return true;
}

// Vector3 brings its own test; the other element types use the overloads above. An empty list
// passes, so absent normals or colours need no special case.
template <typename T>
bool all_finite(const std::vector<T>& values) {
  for (const T& value : values) {
    if constexpr (std::is_same_v<T, Vector3>) {
      if (!value.is_finite()) return false;
    } else {
      if (!finite(value)) return false;
    }
  }
  return true;
}

// Present lists must have one entry per corner.
bool absent_or_per_corner(std::size_t count, std::size_t corners) {
  return count == 0 || count == corners;
}

}  // namespace

std::expected<void, PreparationError> SurfaceMesh::validate() const {
  const std::size_t corners = corner_count();

  // Summed in 64 bits so that the total cannot wrap: sizes 4294967295 and 4 give 4294967299, where
  // 32 bits would give 3 and match a three-corner list.
  std::uint64_t size_sum = 0;
  for (std::uint32_t size : polygon_sizes) size_sum += size;
  if (size_sum != corners) return std::unexpected(PreparationError::ListLengthMismatch);
  if (!absent_or_per_corner(normals.size(), corners) ||
      !absent_or_per_corner(colours.size(), corners)) {
    return std::unexpected(PreparationError::ListLengthMismatch);
  }
  for (const std::vector<Vector2>& channel : uv_channels) {
    if (channel.size() != corners) return std::unexpected(PreparationError::ListLengthMismatch);
  }
  // An embedding stores each polygon's source as a signed 32-bit number with -1 for inner faces,
  // so polygon indices must fit there.
  if (polygon_sizes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return std::unexpected(PreparationError::ListLengthMismatch);
  }

  for (std::uint32_t vertex : polygon_vertices) {
    if (vertex >= positions.size()) return std::unexpected(PreparationError::IndexOutOfRange);
  }

  if (!all_finite(positions) || !all_finite(normals)) {
    return std::unexpected(PreparationError::NonFiniteValue);
  }
  for (const std::vector<Vector2>& channel : uv_channels) {
    if (!all_finite(channel)) return std::unexpected(PreparationError::NonFiniteValue);
  }
  if (!all_finite(colours)) return std::unexpected(PreparationError::NonFiniteValue);
  return {};
}

}  // namespace vossic::tools::surface_mesh
