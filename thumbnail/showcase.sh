#!/usr/bin/env bash
# Registers the thumbnail server with regsvr32 under Wine and writes, through
# COM as the shell asks for them, the thumbnails of every drawing in
# CORPUS_DIR/dwg to OUT_DIR as PNG (256 x 256, and 96 x 96 in OUT_DIR/96).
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
