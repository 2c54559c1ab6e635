#!/usr/bin/env bash
# Builds the library and runs every test. Usage: scripts/test.sh [build-dir] [extra cmake args...]
# VOSSIC_SKIP_LABELS (a ctest label pattern, e.g. "soak") leaves those tests out.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${1:-build}"
shift || true
jobs="$(nproc 2>/dev/null || echo 2)"
# The library's usual optimisation (-O2) without debug information unless the
# caller names a build type: the tests need none, and it takes half the build's
# time. (-O3 brings GCC 12's false array-bounds warnings into the tests.)
cmake -S . -B "$build" -DVOSSIC_BUILD_TESTS=ON -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "$@" >/dev/null
cmake --build "$build" -j "$jobs"
skip=()
if [[ -n "${VOSSIC_SKIP_LABELS:-}" ]]; then skip=(-LE "$VOSSIC_SKIP_LABELS"); fi
ctest --test-dir "$build" --output-on-failure -j "$jobs" "${skip[@]}"
