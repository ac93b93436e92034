#!/usr/bin/env bash
# Registers the thumbnail server with regsvr32 under Wine and writes, through
# COM as the shell asks for them, the thumbnails of every drawing in
# CORPUS_DIR/dwg to OUT_DIR as PNG (256 x 256, and 96 x 96 in OUT_DIR/96).
# When the 64-bit server is in DIST_DIR too, it does the same with it in the
# 64-bit prefix COMPANIONS_WINE64_PREFIX, asking as a 64-bit shell does (the
# thumbnail provider, given a stream of the file): OUT_DIR/provider64.
# Runs inside a Wine session (WINEPREFIX and DISPLAY set).
#   bash showcase.sh DIST_DIR OUT_DIR CORPUS_DIR
set -euo pipefail
dist=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
corpus=$(cd "$3" && pwd)

# Wine shows the Unix root as drive Z:.
windows_path() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

for file in Vespari.dll VltCommon.dll vespari-thumbs.exe; do
  [ -f "$dist/$file" ] || { echo "showcase: $dist/$file is missing" >&2; exit 1; }
done

# Wine's service processes start with the first Windows process of a fresh
# server and keep its output handles; they get none of ours to hold.
wine regsvr32 /s "$(windows_path "$dist/Vespari.dll")" </dev/null >/dev/null 2>&1
echo "registered $(windows_path "$dist/Vespari.dll")"

mkdir -p "$out/96"
wine "$dist/vespari-thumbs.exe" "$(windows_path "$out")" --size 256x256 "$(windows_path "$corpus/dwg")"
wine "$dist/vespari-thumbs.exe" "$(windows_path "$out/96")" --size 96x96 "$(windows_path "$corpus/dwg")" >/dev/null
echo "$(ls "$out"/*.png | wc -l) thumbnails in $out"

# The 64-bit server, in a prefix and wineserver of its own (the display is shared).
if [ -f "$dist/Vespari64.dll" ] && [ -n "${COMPANIONS_WINE64_PREFIX:-}" ]; then
  for file in VltCommon64.dll vespari-thumbs64.exe; do
    [ -f "$dist/$file" ] || { echo "showcase: $dist/$file is missing" >&2; exit 1; }
  done
  (
    export WINEPREFIX="$COMPANIONS_WINE64_PREFIX" WINEARCH=win64
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      mkdir -p "$WINEPREFIX"
      wineboot -i >/dev/null 2>&1 || true
    fi
    wineserver -p >/dev/null 2>&1 || true
    trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
    wine cmd /c exit </dev/null >/dev/null 2>&1 || true
    wine regsvr32 /s "$(windows_path "$dist/Vespari64.dll")" </dev/null >/dev/null 2>&1
    echo "registered $(windows_path "$dist/Vespari64.dll") in the 64-bit prefix"
    mkdir -p "$out/provider64/96"
    wine "$dist/vespari-thumbs64.exe" "$(windows_path "$out/provider64")" --provider --size 256x256 \
      "$(windows_path "$corpus/dwg")" >/dev/null
    wine "$dist/vespari-thumbs64.exe" "$(windows_path "$out/provider64/96")" --provider --size 96x96 \
      "$(windows_path "$corpus/dwg")" >/dev/null
    echo "$(ls "$out/provider64"/*.png | wc -l) provider thumbnails (64-bit) in $out/provider64"
  )
fi
