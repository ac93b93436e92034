#!/usr/bin/env bash
# The main job: builds the deliverables into dist/ and runs the showcase under
# Wine, which writes what each ready deliverable produced to out/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${COMPANIONS_BUILD:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh" windows
"$root/scripts/build.sh" windows64
rm -rf "$root/dist" && mkdir -p "$root/dist"
cp "$build/windows/dist/"* "$build/windows64/dist/"* "$root/dist/"
rm -rf "$root/out" && mkdir -p "$root/out"

. "$root/scripts/wine-session.sh"
wine_session_start "$build/windows/wineprefix"
trap wine_session_stop EXIT
# Each subsystem that has something to show keeps a showcase.sh of its own;
# it gets the dist folder, the out folder and the corpus folder. A showcase of
# 64-bit binaries runs them in the 64-bit prefix named here.
export COMPANIONS_WINE64_PREFIX="$build/windows64/wineprefix"
for show in "$root"/*/showcase.sh; do
  [ -f "$show" ] || continue
  name=$(basename "$(dirname "$show")")
  echo "== showcase: $name"
  mkdir -p "$root/out/$name"
  bash "$show" "$root/dist" "$root/out/$name" "$root/../shared/corpus" || echo "showcase $name failed" >&2
done
echo "deliverables in dist/, results in out/"
