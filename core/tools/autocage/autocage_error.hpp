#pragma once

#include <cstdint>
#include <string>

namespace vossic::tools::autocage {

// The variants of the automatic cage's error, numbered 0..5 in this order
// (the C interface maps them onto statuses in the same order).
enum class AutocageErrorKind : std::uint8_t {
  NothingToEnclose,
  IndexOutOfRange,  // carries the offending polygon
  NonFiniteValue,
  Cancelled,
  EnclosingFailed,
  TargetFaceCountTooLarge,
};

// Why the automatic cage could not be built: a small copyable value. Only
// IndexOutOfRange carries a payload, the polygon number.
class AutocageError {
 public:
  constexpr AutocageError(AutocageErrorKind kind) : kind_(kind) {}  // NOLINT: implicit on purpose

  static constexpr AutocageError index_out_of_range(std::uint32_t polygon) {
    AutocageError e(AutocageErrorKind::IndexOutOfRange);
    e.polygon_ = polygon;
    return e;
  }

  constexpr AutocageErrorKind kind() const { return kind_; }
  // IndexOutOfRange: the polygon number (the polygon count when the sizes
  // fall short of the index list).
  constexpr std::uint32_t polygon() const { return polygon_; }

  constexpr bool operator==(const AutocageError&) const = default;

 private:
  AutocageErrorKind kind_;
  std::uint32_t polygon_ = 0;
};

// The fixed message, e.g. "polygon 3 index out of range".
std::string to_string(const AutocageError& error);

// What one step of the cage growth achieved; numbered 0..2 in this order.
enum class StepOutcome : std::uint8_t {
  Progress,    // a face grown, or hole filling moved forward
  NoProgress,  // nothing changed that moves the work on
  Finished,    // hole filling has nothing left to close
};

}  // namespace vossic::tools::autocage
