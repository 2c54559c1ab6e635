#!/usr/bin/env bash
# Builds the library and runs the example host program. Extra arguments go to the example.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs="$(nproc 2>/dev/null || echo 2)"
# GCC 12 at -O3 reports maybe-uninitialized warnings inside std::expected that
# -O2 (the tested build) does not; here they stay warnings.
cmake -S . -B build-example -DVOSSIC_BUILD_TESTS=OFF -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS="-Wno-error=maybe-uninitialized" >/dev/null
cmake --build build-example -j "$jobs" --target vossic_example
./build-example/examples/vossic_example "$@"
