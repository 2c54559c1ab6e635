#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "core/error/degenerate_kind.hpp"

namespace vossic::error {

// The variants of the core error, in declaration order (their numbers 0..11
// fix the C status codes 4..15).
enum class ErrorKind : std::uint8_t {
  IndexOutOfRange,
  UnknownMaterial,
  UnknownObject,
  LengthMismatch,
  NonFiniteValue,
  EmptyMesh,
  NonManifoldFace,
  DegenerateTetrahedron,
  ScaleOutOfRange,
  DegenerateRegion,
  TimeWentBackwards,
  InvalidWorkerCount,
};

// The one error of the mesh model, the scene and the simulation: a small
// copyable value. Only DegenerateTetrahedron (tetrahedron, kind) and
// DegenerateRegion (region, polygon) carry a payload.
class Error {
 public:
  constexpr Error(ErrorKind kind) : kind_(kind) {}  // NOLINT: implicit on purpose

  static constexpr Error degenerate_tetrahedron(std::uint32_t tetrahedron, DegenerateKind kind) {
    Error e(ErrorKind::DegenerateTetrahedron);
    e.first_ = tetrahedron;
    e.degenerate_kind_ = kind;
    return e;
  }
  static constexpr Error degenerate_region(std::uint32_t region, std::uint32_t polygon) {
    Error e(ErrorKind::DegenerateRegion);
    e.first_ = region;
    e.second_ = polygon;
    return e;
  }

  constexpr ErrorKind kind() const { return kind_; }
  // DegenerateTetrahedron: the tetrahedron index and why it failed.
  constexpr std::uint32_t tetrahedron() const { return first_; }
  constexpr DegenerateKind degenerate_kind() const { return degenerate_kind_; }
  // DegenerateRegion: the region index and the polygon index within it.
  constexpr std::uint32_t region() const { return first_; }
  constexpr std::uint32_t polygon() const { return second_; }

  constexpr bool operator==(const Error&) const = default;

 private:
  ErrorKind kind_;
  DegenerateKind degenerate_kind_ = DegenerateKind::TooSmall;
  std::uint32_t first_ = 0;
  std::uint32_t second_ = 0;
};

// The display text, e.g. "tetrahedron 12 is flat".
std::string to_string(const Error& error);
// The debug form: the variant name, with the payload fields where present.
std::string debug_string(const Error& error);

}  // namespace vossic::error

namespace vossic {
using error::Error;
using error::ErrorKind;

template <typename T>
using Result = std::expected<T, Error>;
}  // namespace vossic
