#!/usr/bin/env bash
# Builds the library and runs an example host program: the falling boxes by
# default, or the one named first (embedded_surface, surface_to_body). Other arguments go to
# the example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
# GCC 12 at -O3 reports maybe-uninitialized warnings inside std::expected that
# -O2 (the tested build) does not; here they stay warnings.
cmake -S . -B build-example -DVOSSIC_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="-Wno-error=maybe-uninitialized" >/dev/null
program=vossic_example
if [[ $# -gt 0 && "$1" != -* ]]; then
  case "$1" in
    falling_boxes) program=vossic_example ;;
    embedded_surface) program=vossic_embedded_surface ;;
    surface_to_body) program=vossic_surface_to_body ;;
    *) echo "error: no example named '$1' (falling_boxes, embedded_surface, surface_to_body)" >&2; exit 2 ;;
  esac
  shift
fi
cmake --build build-example -j "$jobs" --target "$program"
./build-example/examples/"$program" "$@"
