#!/usr/bin/env bash
# Configures and builds the trees (all of them, or the one named).
#   build/native     portable cores and their tests (ASan + UBSan)
#   build/windows    the deliverables (build/windows/dist) and the tests run under Wine
#   build/windows64  the 64-bit thumbnail server (build/windows64/dist) and its Wine tests
#   build.sh [native|windows|windows64|all]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${COMPANIONS_BUILD:-$root/build}"
jobs=$(nproc)
mode="${1:-all}"

if [ "$mode" = all ] || [ "$mode" = native ]; then
  cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOMPANIONS_SANITIZE=ON >/dev/null
  cmake --build "$build/native" -j "$jobs"
fi
if [ "$mode" = all ] || [ "$mode" = windows ]; then
  cmake -S "$root" -B "$build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" >/dev/null
  cmake --build "$build/windows" -j "$jobs"
fi
if [ "$mode" = all ] || [ "$mode" = windows64 ]; then
  cmake -S "$root" -B "$build/windows64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-x86_64.cmake" >/dev/null
  cmake --build "$build/windows64" -j "$jobs"
fi
