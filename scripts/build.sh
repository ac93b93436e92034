#!/usr/bin/env bash
# Configures and builds both trees.
#   build/native   portable cores and their tests (ASan + UBSan)
#   build/windows  the deliverables (build/windows/dist) and the tests run under Wine
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${COMPANIONS_BUILD:-$root/build}"
jobs=$(nproc)

if [ "${1:-all}" != windows ]; then
  cmake -S "$root" -B "$build/native" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOMPANIONS_SANITIZE=ON >/dev/null
  cmake --build "$build/native" -j "$jobs"
fi
if [ "${1:-all}" != native ]; then
  cmake -S "$root" -B "$build/windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-i686.cmake" >/dev/null
  cmake --build "$build/windows" -j "$jobs"
fi
