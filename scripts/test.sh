#!/usr/bin/env bash
# Installs what is missing, builds both trees and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="${COMPANIONS_BUILD:-$root/build}"

"$root/scripts/setup.sh"
"$root/scripts/build.sh"

status=0
echo "== native tests"
ctest --test-dir "$build/native" --output-on-failure -j "$(nproc)" || status=1

echo "== Windows tests under Wine"
. "$root/scripts/wine-session.sh"
wine_session_start "$build/windows/wineprefix"
trap wine_session_stop EXIT
ctest --test-dir "$build/windows" --output-on-failure || status=1
wine_session_stop

# The 64-bit thumbnail server in a 64-bit prefix of its own; its tests compare
# with pictures the 32-bit tests above left behind.
echo "== 64-bit Windows tests under Wine"
wine_session_start "$build/windows64/wineprefix" win64
ctest --test-dir "$build/windows64" --output-on-failure || status=1
exit $status
