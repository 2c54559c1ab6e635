// What every host relies on after every call, checked by the fuzz targets.
// A broken promise aborts, so libFuzzer keeps the input as a crash.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "vossic.h"

namespace fuzz {

[[noreturn]] inline void broken(const char* what, const char* call) {
  std::fprintf(stderr, "host check failed after %s: %s (last error: \"%s\")\n", call, what,
               vossic_last_error_message());
  std::abort();
}

inline void require(bool ok, const char* what, const char* call) {
  if (!ok) broken(what, call);
}

// The highest status the header documents.
constexpr VossicStatus kLastStatus = VOSSIC_STATUS_TRANSFORM_NOT_INVERTIBLE;

// A status from the documented set; a failure carries a message and an
// internal fault never happens; the recorded details agree with the status.
inline VossicStatus checked(VossicStatus status, const char* call) {
  require(status >= 0 && status <= kLastStatus, "status is documented", call);
  require(status != VOSSIC_STATUS_PANICKED, "no internal fault", call);
  const char* message = vossic_last_error_message();
  require(message != nullptr, "message is never NULL", call);
  require((status == VOSSIC_STATUS_OK) == (message[0] == '\0'), "message empty exactly on success", call);
  VossicErrorDetails details;
  require(vossic_last_error_details(&details) == VOSSIC_STATUS_OK, "details readable", call);
  require(details.status == status, "details hold the status", call);
  return status;
}

inline bool finite(const VossicVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Reads every byte of a lent array: AddressSanitizer catches an array shorter
// than its count says. Returns a checksum so that the reads are kept.
inline unsigned touch(const void* data, std::size_t bytes, const char* call) {
  if (bytes == 0) return 0;
  require(data != nullptr, "a lent array is not NULL", call);
  const auto* p = static_cast<const unsigned char*>(data);
  unsigned sum = 0;
  for (std::size_t i = 0; i < bytes; ++i) sum += p[i];
  return sum;
}

// Pointers the library must not write on failure start as this.
template <class T>
T* sentinel() {
  return reinterpret_cast<T*>(static_cast<std::uintptr_t>(0x5e17e8));
}

}  // namespace fuzz
