#!/usr/bin/env bash
# Shows Ostavel at work: a few profiles under the default root, the program
# started under Wine, and pictures of its main window, name dialog, root
# dialog and restore dialog (after a profile was deleted) saved as PNG files into OUT_DIR.
#   bash showcase.sh DIST_DIR OUT_DIR CORPUS_DIR   (inside a Wine session: WINEPREFIX and DISPLAY set)
set -euo pipefail
dist=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
root='HKCU\Software\Veltrana\Veltrana CAD\Profiles'

# Profiles to show: three with descriptions and settings, one of them current.
wine reg delete "$root" /f >/dev/null 2>&1 || true
wine reg add "$root\\Survey" /ve /d "Field survey work: metric units, survey layers" /f >/dev/null
wine reg add "$root\\Survey\\Units" /v Length /d mm /f >/dev/null
wine reg add "$root\\Layout" /ve /d "Sheet layouts and plotting" /f >/dev/null
wine reg add "$root\\Rendering" /ve /d "Materials, lights and
scenes for presentations" /f >/dev/null
wine reg add "$root" /ve /d Survey /f >/dev/null

# A desktop of its own gives the windows their frames and captions; the
# helper starts Ostavel there, works its windows and pictures them.
status=0
timeout 120 wine explorer /desktop=OstavelShowcase,820x620 "$dist/ostavel-shot.exe" "$dist/Ostavel.exe" "$out" \
  || status=$?
for picture in ostavel-main-window ostavel-name-dialog ostavel-root-dialog ostavel-restore-dialog; do
  if [ -f "$out/$picture.bmp" ]; then
    convert "$out/$picture.bmp" "$out/$picture.png" && rm -f "$out/$picture.bmp"
    echo "saved $out/$picture.png"
  else
    echo "no picture of $picture" >&2
    status=1
  fi
done
wine reg delete "$root" /f >/dev/null 2>&1 || true
exit $status
