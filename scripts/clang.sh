#!/usr/bin/env bash
# Prints the clang++ that builds this tree with libFuzzer and the sanitizers
# (C++23 with libstdc++'s <expected>), installing Debian's clang-19 when there
# is none. Used by scripts/fuzz.sh and .ci/run.
set -euo pipefail

works() {
  printf '#include <expected>\n#include <cstdint>\n#include <cstddef>\nextern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { std::expected<int, int> e = 0; return *e; }\n' \
    | "$1" -std=c++23 -x c++ -fsanitize=fuzzer,address,undefined -o /dev/null - >/dev/null 2>&1
}
find_clang() {
  for candidate in clang++ clang++-21 clang++-20 clang++-19 clang++-18 clang++-17; do
    if command -v "$candidate" >/dev/null 2>&1 && works "$candidate"; then echo "$candidate"; return 0; fi
  done
  return 1
}
if ! find_clang; then
  echo "clang.sh: installing clang-19, libFuzzer and lld-19 from Debian's packages" >&2
  sudo=""; [[ "$(id -u)" -ne 0 ]] && sudo="sudo"
  $sudo apt-get update -qq >&2
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends clang-19 libclang-rt-19-dev lld-19 >/dev/null
  find_clang
fi
