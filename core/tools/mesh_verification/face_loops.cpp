/*
 * Checks the host's raw mesh arrays and cuts each face's corners into an outer loop and its holes.
 * In face_loops the channel checks run first, then the polygon sizes become corner ranges, then
 * the holes are grouped by face and loops_of_face splits one face at a time. Each stage relies on
 * the earlier ones having passed, and their order decides which error a mesh with several faults
 * returns. The first error ends the work and no partial result is returned.
 */
#include "core/tools/mesh_verification/face_loops.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vossic::tools::mesh_verification::face_loops {

namespace {

// Counts below this limit keep every polygon and position index within 32 bits.
constexpr std::uint64_t index_limit = std::uint64_t{1} << 32;

bool finite(const Vector2& uv) { return std::isfinite(uv.x) && std::isfinite(uv.y); }

// Verification reads at most the first two channels; later ones are the
// host's business.
constexpr std::size_t checked_channels = 2;

Result<void> check_channels(const SurfaceMesh& surface) {
  const std::size_t channels = std::min(surface.uv_channels.size(), checked_channels);
  for (std::size_t c = 0; c < channels; ++c) {
    if (surface.uv_channels[c].size() != surface.corner_count()) return std::unexpected(ErrorKind::LengthMismatch);
  }
  for (const Vector3& p : surface.positions) {
    if (!p.is_finite()) return std::unexpected(ErrorKind::NonFiniteValue);
  }
  // A second pass over the channels, because all lengths and then all positions must be checked
  // before any UV value is.
  for (std::size_t c = 0; c < channels; ++c) {
    if (!std::all_of(surface.uv_channels[c].begin(), surface.uv_channels[c].end(), finite)) {
      return std::unexpected(ErrorKind::NonFiniteValue);
    }
  }
  return {};
}

// The corner range of every face, walking the sizes in order.
Result<std::vector<CornerRange>> face_ranges(const SurfaceMesh& surface) {
  if (surface.polygon_sizes.size() >= index_limit || surface.positions.size() >= index_limit) {
    return std::unexpected(ErrorKind::IndexOutOfRange);
  }
  const std::size_t position_count = surface.positions.size();
  for (std::uint32_t vertex : surface.polygon_vertices) {
    if (vertex >= position_count) return std::unexpected(ErrorKind::IndexOutOfRange);
  }
  // A size of 0 is refused before the sum is compared, so it wins over a
  // length mismatch.
  std::vector<CornerRange> ranges;
  ranges.reserve(surface.polygon_sizes.size());
  // Cannot wrap: fewer than 2^32 sizes, each below 2^32, add up to less than 2^64.
  std::uint64_t next = 0;
  for (std::uint32_t size : surface.polygon_sizes) {
    if (size == 0) return std::unexpected(ErrorKind::IndexOutOfRange);
    ranges.push_back({next, next + size});
    next += size;
  }
  if (next != surface.corner_count()) return std::unexpected(ErrorKind::LengthMismatch);
  return ranges;
}

}  // namespace

Result<Loops> loops_of_face(CornerRange face, std::vector<CornerRange> holes) {
  // Sorting lets one forward walk find gaps and overlaps. Two holes with the same start fail in
  // that walk, whichever comes first.
  std::stable_sort(holes.begin(), holes.end(),
                   [](const CornerRange& a, const CornerRange& b) { return a.start < b.start; });
  // The outer loop is whatever precedes the first hole. For face [10, 20) with holes [14, 17) and
  // [17, 20) it is [10, 14); were the second hole [18, 20), the walk would expect 17 and refuse
  // it.
  const std::uint64_t outer_end = holes.empty() ? face.end : holes.front().start;
  if (!(face.start < outer_end)) return std::unexpected(ErrorKind::IndexOutOfRange);
  std::uint64_t expected_start = outer_end;
  for (const CornerRange& hole : holes) {
    // The end test also catches a first hole that starts beyond the face, which the outer loop
    // test above lets through.
    if (hole.start != expected_start || !(hole.start < hole.end) || hole.end > face.end) {
      return std::unexpected(ErrorKind::IndexOutOfRange);
    }
    expected_start = hole.end;
  }
  // Without holes expected_start is still face.end, so a plain face passes.
  if (expected_start != face.end) return std::unexpected(ErrorKind::IndexOutOfRange);

  Loops loops;
  loops.reserve(holes.size() + 1);
  loops.push_back({face.start, outer_end});
  loops.insert(loops.end(), holes.begin(), holes.end());
  return loops;
}

Result<std::vector<Loops>> face_loops(const SurfaceMesh& surface, std::span<const FaceHole> holes) {
  if (auto checked = check_channels(surface); !checked) return std::unexpected(checked.error());
  auto ranges = face_ranges(surface);
  if (!ranges) return std::unexpected(ranges.error());

  // One list per face, empty for a face without holes, so every face takes the same path below.
  std::vector<std::vector<CornerRange>> holes_of_face(ranges->size());
  for (const FaceHole& hole : holes) {
    const auto [face, offset, count] = hole;
    if (face >= ranges->size()) return std::unexpected(ErrorKind::IndexOutOfRange);
    // The sum is formed in 64 bits, so a large offset or count does not wrap into a valid range;
    // loops_of_face then refuses it.
    const std::uint64_t start = (*ranges)[face].start + offset;
    holes_of_face[face].push_back({start, start + count});
  }

  std::vector<Loops> loops;
  loops.reserve(ranges->size());
  for (std::size_t face = 0; face < ranges->size(); ++face) {
    // The face's hole list is moved from here and must not be read afterwards.
    auto face_loops = loops_of_face((*ranges)[face], std::move(holes_of_face[face]));
    if (!face_loops) return std::unexpected(face_loops.error());
    loops.push_back(std::move(*face_loops));
  }
  return loops;
}

}  // namespace vossic::tools::mesh_verification::face_loops
