#include "core/tools/splinter_image/layer_grid.hpp"

#include <bit>

namespace vossic::tools::splinter_image::layer_grid {

namespace {

// The neighbours clockwise from north-west: the walk the class rule counts
// transitions along.
constexpr std::array<int, kDirectionCount> kClockwise = {kNW, kN, kNE, kE, kSE, kS, kSW, kW};

constexpr bool is_diagonal(int direction) {
  return direction == kNW || direction == kNE || direction == kSE || direction == kSW;
}

// Bright red marks: a strong first byte with little of the other two.
constexpr std::uint32_t kMarkMinimumFirst = 128;
constexpr std::uint32_t kMarkRatio = 8;
// Dark lines: a weak first byte and almost nothing of the other two.
constexpr std::uint32_t kLineMaximumRest = 16;

}  // namespace

LayerGrid::LayerGrid(std::uint32_t width_, std::uint32_t height_)
    : width(width_), height(height_), stride(std::size_t{width_} + 2) {
  cells.assign(stride * (std::size_t{height_} + 2), kBackground);
  const auto s = static_cast<std::ptrdiff_t>(stride);
  offsets = {-s - 1, -s, -s + 1, -1, 1, s - 1, s, s + 1};
}

LayerGrid LayerGrid::from_image(const SplinterImage& image) {
  LayerGrid grid(image.width, image.height);
  std::size_t m = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) grid.cells[grid.cell(x, y)] = pixel_code(image.pixels[m++]);
  }
  return grid;
}

bool LayerGrid::on_border(std::size_t cell) const {
  const std::size_t column = column_of(cell);
  const std::size_t row = row_of(cell);
  return column == 0 || row == 0 || column == stride - 1 || row == std::size_t{height} + 1;
}

void LayerGrid::code_all() {
  const auto& table = class_table();
  for (std::size_t c = 0; c < cells.size(); ++c) {
    if (cells[c] == 0) continue;
    unsigned neighbourhood = 0;
    for (int k = 0; k < kDirectionCount; ++k) neighbourhood |= (cells[neighbour(c, k)] & 1u) << k;
    cells[c] |= std::uint32_t{table[neighbourhood]} << kClassShift;
  }
}

void LayerGrid::clear_classes() {
  for (auto& value : cells) value &= kCodeMask;
}

std::uint32_t pixel_code(const Pixel& pixel) {
  const std::uint32_t first = pixel[0];
  const std::uint32_t rest = std::uint32_t{pixel[1]} + pixel[2];
  if (first >= kMarkMinimumFirst && kMarkRatio * rest <= first) return kVertex;
  if (first < kMarkMinimumFirst && rest < kLineMaximumRest) return kLine;
  return kBackground;
}

std::uint8_t class_by_rule(std::uint8_t neighbourhood) {
  auto set = [&](int place) { return (neighbourhood >> kClockwise[place % kDirectionCount]) & 1; };
  const int count = std::popcount(neighbourhood);
  int transitions = 0;
  for (int place = 0; place < kDirectionCount; ++place) {
    if (!set(place) && set(place + 1)) ++transitions;
  }
  if (transitions == 0) return count == 0 ? kEndClass : kInteriorClass;
  if (transitions == 1) {
    if (count <= 4) return kEndClass;
    return count == 5 ? kEdgeClass : kInteriorClass;
  }
  if (transitions >= 3) return kJunctionClass;
  // Two runs of unset neighbours: the pixel may go when one of them is a
  // lone diagonal (its removal cannot split the line), not when both are.
  int single_diagonal_runs = 0;
  for (int place = 0; place < kDirectionCount; ++place) {
    const bool lone = !set(place) && set(place + kDirectionCount - 1) && set(place + 1);
    if (lone && is_diagonal(kClockwise[place])) ++single_diagonal_runs;
  }
  return single_diagonal_runs == 1 ? kThinSideClass : kJoiningClass;
}

const std::array<std::uint8_t, 256>& class_table() {
  static const std::array<std::uint8_t, 256> table = [] {
    std::array<std::uint8_t, 256> built{};
    for (unsigned index = 0; index < 256; ++index) built[index] = class_by_rule(static_cast<std::uint8_t>(index));
    return built;
  }();
  return table;
}

}  // namespace vossic::tools::splinter_image::layer_grid
