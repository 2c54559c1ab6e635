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
# A new tree builds with Ninja: make spends most of a minute of processor time
# checking the dependencies of a hundred targets on every build, Ninja under a
# second. A tree configured earlier keeps the generator it has.
generator=()
if [[ ! -f "$build/CMakeCache.txt" && -z "${CMAKE_GENERATOR:-}" ]] && command -v ninja >/dev/null 2>&1; then
  generator=(-G Ninja)
fi
cmake -S . -B "$build" "${generator[@]}" -DVOSSIC_BUILD_TESTS=ON -DVOSSIC_BUILD_EXAMPLES=ON -DVOSSIC_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" \
  "$@" >/dev/null
