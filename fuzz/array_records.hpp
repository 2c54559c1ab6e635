// Input arrays as a hostile host may pass them: the real array, NULL, a
// pointer one byte off its alignment, or a count whose byte size passes 2^63.
// Counts never exceed what the real array holds unless the pointer is NULL or
// the count is one the library must refuse before reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "byte_reader.hpp"

namespace fuzz {

enum class ArrayForm : std::uint8_t { kReal, kNull, kMisaligned, kHugeCount, kEmpty };

inline ArrayForm decode_form(ByteReader& in) {
  // Mostly the real array, so that the deeper checks are reached.
  switch (in.below(16)) {
    case 0: return ArrayForm::kNull;
    case 1: return ArrayForm::kMisaligned;
    case 2: return ArrayForm::kHugeCount;
    case 3: return ArrayForm::kEmpty;
    default: return ArrayForm::kReal;
  }
}

// Fills (pointer, count) for `values` in the given form.
template <class T>
void lend_as(const std::vector<T>& values, ArrayForm form, const T*& pointer, std::size_t& count) {
  // A real pointer even for an empty vector, so that the misaligned form has
  // something to be off from.
  static const T none[1] = {};
  const T* base = values.empty() ? none : values.data();
  pointer = base;
  count = values.size();
  switch (form) {
    case ArrayForm::kReal: break;
    case ArrayForm::kNull: pointer = nullptr; if (count == 0) count = 1; break;
    case ArrayForm::kMisaligned:
      if constexpr (alignof(T) > 1) {
        pointer = reinterpret_cast<const T*>(reinterpret_cast<const unsigned char*>(base) + 1);
        if (count == 0) count = 1;
      }
      break;
    case ArrayForm::kHugeCount: count = std::numeric_limits<std::size_t>::max() / sizeof(T) - count; break;
    case ArrayForm::kEmpty: count = 0; break;
  }
}

}  // namespace fuzz
