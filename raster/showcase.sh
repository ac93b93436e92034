#!/usr/bin/env bash
# Attaches a colour photograph and a 1-bit scan of the corpus to a drawing of
# the scriptable host through Palumen's RasterNew (scripted answers) and
# writes the views RasterDraw and RasterDrawtoFrame paint as PNG files.
# Runs inside a Wine session (WINEPREFIX and DISPLAY set).
#   bash showcase.sh DIST_DIR OUT_DIR CORPUS_DIR
set -euo pipefail
dist=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
corpus=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

windows_path() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

# The host is a test bed beside the deliverables, in the build tree.
host=""
for candidate in "$dist/vlt.exe" "$(dirname "$dist")/host/vlt.exe" \
                 "${COMPANIONS_BUILD:-$(dirname "$dist")/build}/windows/host/vlt.exe"; do
  [ -f "$candidate" ] && { host=$candidate; break; }
done
[ -n "$host" ] || { echo "showcase: the scriptable host vlt.exe was not found" >&2; exit 1; }
[ -f "$dist/Palumen.dll" ] || { echo "showcase: $dist/Palumen.dll is missing" >&2; exit 1; }

wine "$host" "$(windows_path "$here/showcase/attach.host")" --out "$(windows_path "$out")" \
  --set PLUGIN="$(windows_path "$dist/Palumen.dll")" \
  --set PHOTO="$(windows_path "$corpus/images/gif-hopper.gif")" \
  --set SCAN="$(windows_path "$corpus/images/bitonal-g4-500x500.tif")" </dev/null
echo "$(ls "$out"/*.png | wc -l) pictures in $out"
