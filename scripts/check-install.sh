#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and builds two outside hosts
# against it: one with CMake's find_package, one with pkg-config.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
host="$prefix/host"
mkdir -p "$host"
cat > "$host/main.c" <<'C'
#include <stdio.h>
#include <vossic.h>
int main(void) { puts(vossic_version()); return 0; }
C
cat > "$host/CMakeLists.txt" <<'CM'
cmake_minimum_required(VERSION 3.25)
project(host C)
find_package(vossic REQUIRED)
add_executable(host main.c)
target_link_libraries(host PRIVATE vossic::vossic)
CM
cmake -S "$host" -B "$host/build" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$host/build" >/dev/null
LD_LIBRARY_PATH="$prefix/lib" "$host/build/host" | grep -qx "0.2.0"
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
cc "$host/main.c" -o "$host/host_pc" $(pkg-config --cflags --libs vossic)
LD_LIBRARY_PATH="$prefix/lib" "$host/host_pc" | grep -qx "0.2.0"
echo "install check: CMake and pkg-config hosts build and run"
