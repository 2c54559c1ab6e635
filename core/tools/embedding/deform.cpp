#include <cmath>
#include <cstdint>
#include <vector>

#include "core/error/internal_fault.hpp"
#include "core/tools/embedding/skinning.hpp"
#include "core/tools/embedding/surface_embedding.hpp"

namespace vossic::tools::embedding {

namespace {

using scene::output::TetrahedronState;
using tools::PreparationError;

bool is_finite(const AffineTransform& transform) {
  for (const Vector3& row : transform.linear.rows) {
    if (!row.is_finite()) return false;
  }
  return transform.translation.is_finite();
}

const TetrahedronState& state_of(std::span<const TetrahedronState> states, std::uint32_t tetrahedron) {
  error::ensure(tetrahedron < states.size(), "deform: tetrahedron index beyond the states");
  return states[tetrahedron];
}

template <typename T>
const T& entry(const std::vector<T>& list, std::size_t index) {
  error::ensure(index < list.size(), "deform: index beyond an embedding list");
  return list[index];
}

// Per vertex, whether it follows its splinter's cell tetrahedron instead of
// its own: as soon as either tetrahedron has any flag (an exposed face) or the
// two lie in different islands, the splinter has come loose and moves whole.
std::vector<std::uint8_t> cell_followers(const SurfaceEmbedding& embedding,
                                         std::span<const TetrahedronState> states) {
  std::vector<std::uint8_t> follows(embedding.vertex_positions.size(), 0);
  if (!embedding.splinter) return follows;
  for (std::size_t v = 0; v < follows.size(); ++v) {
    const TetrahedronState& own = state_of(states, entry(embedding.vertex_tetrahedra, v));
    const TetrahedronState& cell = state_of(states, entry(embedding.splinter->vertex_cell_tetrahedra, v));
    follows[v] = (own.flags != 0 || cell.flags != 0 || own.island != cell.island) ? 1 : 0;
  }
  return follows;
}

// An inner face stays hidden until fracture exposes the tetrahedron face it
// lies on; any one of its corners that names an unexposed face hides it.
bool hides_inner_face(std::span<const tools::CornerFlags> corners, std::span<const TetrahedronState> states) {
  for (const tools::CornerFlags flags : corners) {
    if (!tools::corner_flags::is_marked(flags)) continue;
    const TetrahedronState& state = state_of(states, tools::corner_flags::tetrahedron(flags).get());
    if ((state.flags & (1u << tools::corner_flags::face(flags))) == 0) return true;
  }
  return false;
}

// A splinter cap stays hidden while neither its splinter's tetrahedron nor the
// tetrahedron of its first corner's vertex has any flag: the splinter has not
// broken off. Only the first corner counts (all corners of a cap are alike).
bool hides_cap(const SurfaceEmbedding& embedding, std::size_t first_corner, std::span<const TetrahedronState> states) {
  const tools::CornerFlags flags = entry(embedding.corner_flags, first_corner);
  if (!tools::corner_flags::is_marked(flags)) return false;
  const std::uint32_t vertex = entry(embedding.corner_vertices, first_corner);
  return state_of(states, tools::corner_flags::tetrahedron(flags).get()).flags == 0 &&
         state_of(states, entry(embedding.vertex_tetrahedra, vertex)).flags == 0;
}

void hidden_flags(const SurfaceEmbedding& embedding, std::span<const TetrahedronState> states, bool show_all_polygons,
                  bool show_caps, std::vector<std::uint8_t>& hidden) {
  hidden.reserve(embedding.polygon_sizes.size());
  std::size_t first = 0;
  for (const std::uint32_t size : embedding.polygon_sizes) {
    error::ensure(first + size <= embedding.corner_flags.size(), "deform: polygon corners beyond the corner flags");
    bool hide = false;
    if (show_all_polygons) {
      hide = false;
    } else if (!embedding.splinter) {
      hide = hides_inner_face(std::span(embedding.corner_flags).subspan(first, size), states);
    } else if (!show_caps && size > 0) {
      hide = hides_cap(embedding, first, states);
    }
    hidden.push_back(hide ? 1 : 0);
    first += size;
  }
}

}  // namespace

std::expected<void, PreparationError> SurfaceEmbedding::deform(std::span<const TetrahedronState> states,
                                                                const AffineTransform& world_transform,
                                                                bool show_all_polygons, bool show_caps,
                                                                DeformedSurface& output) const {
  if (states.size() != tetrahedron_count) return std::unexpected(PreparationError::ListLengthMismatch);
  if (!is_finite(world_transform)) return std::unexpected(PreparationError::NonFiniteValue);
  const std::optional<AffineTransform> inverse = world_transform.inverse();
  if (!inverse) return std::unexpected(PreparationError::TransformNotInvertible);

  const std::vector<std::uint8_t> follows_cell = cell_followers(*this, states);
  output.positions.clear();
  output.normals.clear();
  output.hidden.clear();

  output.positions.reserve(vertex_positions.size());
  for (std::size_t v = 0; v < vertex_positions.size(); ++v) {
    const bool cell = follows_cell[v] != 0;
    const std::uint32_t tetrahedron = cell ? splinter->vertex_cell_tetrahedra[v] : entry(vertex_tetrahedra, v);
    const Weights& weights = cell ? entry(splinter->vertex_cell_weights, v) : entry(vertex_weights, v);
    output.positions.push_back(skin(weights, state_of(states, tetrahedron).corners));
  }

  // A normal is carried as the displacement to its tip, which moves like any
  // embedded point; the inverse linear part takes it into the object's frame.
  output.normals.reserve(normal_weights.size());
  for (std::size_t i = 0; i < normal_weights.size(); ++i) {
    const std::uint32_t v = entry(corner_vertices, i);
    const bool cell = entry(follows_cell, v) != 0;
    const std::uint32_t tetrahedron = cell ? splinter->vertex_cell_tetrahedra[v] : vertex_tetrahedra[v];
    const Weights& weights = cell ? entry(splinter->cell_normal_weights, i) : normal_weights[i];
    const Float3 tip = skin(weights, state_of(states, tetrahedron).corners);
    Vector3 normal = inverse->apply_linear(widened(tip) - widened(output.positions[v]));
    const double length_squared = (normal.x * normal.x + normal.y * normal.y) + normal.z * normal.z;
    if (length_squared > 0) normal *= 1.0 / std::sqrt(length_squared);
    output.normals.push_back(narrowed(normal));
  }

  for (Float3& position : output.positions) position = narrowed(inverse->apply(widened(position)));

  hidden_flags(*this, states, show_all_polygons, show_caps, output.hidden);
  return {};
}

}  // namespace vossic::tools::embedding
