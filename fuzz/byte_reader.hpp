// Reads a fuzz input front to back as small numbers, doubles and choices.
// Past the end every read gives 0, so any input decodes to some call list and
// hand-written seeds stay readable (one byte per choice, in call order).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fuzz {

class ByteReader {
 public:
  ByteReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool done() const { return at_ >= size_; }

  std::uint8_t u8() { return at_ < size_ ? data_[at_++] : 0; }

  std::uint16_t u16() { return static_cast<std::uint16_t>(u8() | (u8() << 8)); }

  std::uint32_t u32() { return static_cast<std::uint32_t>(u16()) | (static_cast<std::uint32_t>(u16()) << 16); }

  // A choice among `count` (at least 1) alternatives.
  std::uint32_t below(std::uint32_t count) { return u8() % count; }

  // Eight bytes taken as a double's bits: NaN, infinities and extremes included.
  double raw_double() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(u8()) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // Mostly a value in [low, high] on a grid of 65536 steps; one time in eight
  // arbitrary bits, after which `extreme` is set when the value is outside the
  // range or not finite (the caller then stops asking for bounded results).
  double number(double low, double high, bool& extreme) {
    if (u8() % 8 == 0) {
      const double value = raw_double();
      if (!(value >= low && value <= high)) extreme = true;
      return value;
    }
    return low + (high - low) * (static_cast<double>(u16()) / 65535.0);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace fuzz
