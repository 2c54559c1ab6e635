#!/usr/bin/env bash
# Configures the build tree that the test script and the examples share, so
# that running one after the other builds the library once. Release at -O2
# without debug information (the tests need none, and it takes half the
# build's time), tests and examples on, warnings as errors.
# Usage: scripts/configure.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build="${1:-build}"
shift || true
cmake -S . -B "$build" -DVOSSIC_BUILD_TESTS=ON -DVOSSIC_BUILD_EXAMPLES=ON -DVOSSIC_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
  "$@" >/dev/null
