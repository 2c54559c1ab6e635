#include "core/tools/kernels/surface_clip/inner_face_uv.hpp"

#include <array>

namespace vossic::tools::surface_clip {

namespace {

ShuffledGenerator starting_generator() {
  std::array<std::uint32_t, ShuffledGenerator::slot_count> table{};
  std::uint32_t x = 1;
  for (auto& word : table) {
    x = ShuffledGenerator::step(x);
    word = x;
  }
  x = ShuffledGenerator::step(x);
  return ShuffledGenerator(table, x, x);
}

}  // namespace

InnerFaceUv::InnerFaceUv() : generator_(starting_generator()) {}

std::uint32_t InnerFaceUv::draw_single() { return generator_.draw(); }

std::vector<Vector2> InnerFaceUv::draw(std::size_t start, std::size_t end) {
  std::vector<Vector2> values;
  if (end <= start) return values;
  values.reserve(end - start);
  for (std::size_t i = start; i < end; ++i) {
    // Two single draws in a row are exactly one double step of the state that
    // refills the two slots read.
    const std::uint32_t e = generator_.draw();
    const std::uint32_t f = generator_.draw();
    values.push_back({static_cast<double>(e) * draw_scale, static_cast<double>(f) * draw_scale});
  }
  return values;
}

}  // namespace vossic::tools::surface_clip
