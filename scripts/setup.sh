#!/usr/bin/env bash
# Installs everything the two build trees need on a Debian 12 machine (run as root).
# Quick when everything is already present: each step checks before it works.
set -euo pipefail

deps_dir="${COMPANIONS_DEPS:-/var/cache/companions-deps}"
packages=(
  build-essential cmake ninja-build pkg-config git python3 python3-pil
  wine wine32:i386 g++-mingw-w64-i686-posix mingw-w64-tools
  wine64 g++-mingw-w64-x86-64-posix
  xvfb xauth x11-apps imagemagick nasm
  googletest libbenchmark-dev libjpeg62-turbo-dev libjpeg-turbo-progs zlib1g-dev libz-mingw-w64-dev
  clang libclang-rt-14-dev dpkg-dev
  fonts-wqy-microhei
)

have_all_packages() {
  dpkg-query -W -f='${Status}\n' "${packages[@]}" 2>/dev/null | grep -vc 'install ok installed' | grep -qx 0
}

enable_sources() {
  # apt-get source needs deb-src entries beside the deb ones.
  local f=/etc/apt/sources.list.d/debian.sources
  if [ -f "$f" ] && ! grep -q 'deb-src' "$f"; then
    sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
  fi
  if [ -f /etc/apt/sources.list ] && grep -q '^deb ' /etc/apt/sources.list && ! grep -q '^deb-src ' /etc/apt/sources.list; then
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >> /etc/apt/sources.list
  fi
}

if ! have_all_packages; then
  export DEBIAN_FRONTEND=noninteractive
  dpkg --add-architecture i386
  enable_sources
  apt-get update -qq
  apt-get install -y -qq "${packages[@]}" >/dev/null
fi

# libjpeg-turbo with the 6b API, cross-built for i686 MinGW, cached outside the source tree.
if [ ! -f "$deps_dir/mingw-jpeg/lib/libjpeg.a" ]; then
  enable_sources
  work="$deps_dir/src"
  rm -rf "$work" && mkdir -p "$work"
  ( cd "$work"
    if ! apt-get source -qq libjpeg-turbo >/dev/null 2>&1; then
      apt-get update -qq && apt-get source -qq libjpeg-turbo >/dev/null
    fi
    src=$(find . -maxdepth 1 -type d -name 'libjpeg-turbo-*' | head -n 1)
    cat > mingw.cmake <<'TC'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
TC
    cmake -S "$src" -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DWITH_SIMD=1 -DENABLE_SHARED=0 -DENABLE_STATIC=1 \
      -DWITH_TURBOJPEG=0 -DCMAKE_INSTALL_PREFIX="$deps_dir/mingw-jpeg" >/dev/null
    cmake --build build --target jpeg-static >/dev/null
    mkdir -p "$deps_dir/mingw-jpeg/lib" "$deps_dir/mingw-jpeg/include"
    cp build/libjpeg.a "$deps_dir/mingw-jpeg/lib/"
    cp build/jconfig.h "$src/jpeglib.h" "$src/jmorecfg.h" "$src/jerror.h" "$deps_dir/mingw-jpeg/include/"
  )
  rm -rf "$work"
fi
echo "setup: ready (deps in $deps_dir)"
