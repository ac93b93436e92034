#!/usr/bin/env bash
# Runs the InsBlk command of Grimbal.dll in the scriptable host dravik.exe on
# a folder of corpus drawings (copied into a scratch folder with subfolders),
# answering the dialogs as a user would, and writes to OUT_DIR: pictures of
# the block browser with its thumbnails and of the settings dialog, a picture
# of the drawing with the placed, scaled and turned block, the transcript and
# the drawing's dump. Runs inside a Wine session (WINEPREFIX and DISPLAY set).
#   bash showcase.sh DIST_DIR OUT_DIR CORPUS_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dist=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
corpus=$(cd "$3" && pwd)

# Wine shows the Unix root as drive Z:.
windows_path() { printf 'Z:%s' "$(printf '%s' "$1" | tr / '\\')"; }

for file in Grimbal.dll dravik.exe; do
  [ -f "$dist/$file" ] || { echo "showcase: $dist/$file is missing" >&2; exit 1; }
done

# The block folder: drawings of several releases at the top, newer ones two
# levels down, and a DXF file.
blocks=$(mktemp -d /tmp/grimbal-showcase.XXXXXX)
trap 'rm -rf "$blocks"' EXIT
mkdir -p "$blocks/Newer releases/With PNG previews" "$blocks/Older releases"
for f in "$corpus"/dwg/AC101[458]_*.dwg "$corpus"/dwg/*.dxf "$corpus"/dwg/AC1021_libredwg_2007_ATMOS-DC22S.dwg; do
  cp "$f" "$blocks/"
done
cp "$corpus"/dwg/AC1009_*.dwg "$corpus"/dwg/AC1.40_*.dwg "$blocks/Older releases/"
cp "$corpus"/dwg/AC1024_*.dwg "$blocks/Newer releases/"
cp "$corpus"/dwg/AC1027_*.dwg "$corpus"/dwg/AC1032_*.dwg "$blocks/Newer releases/With PNG previews/"

key='HKCU\Software\Veltrana\Dravik\Grimbal'
wine reg delete "$key" /f </dev/null >/dev/null 2>&1 || true
wine reg add "$key\\DV_BLKGETDIR" /v Path /d "$(windows_path "$blocks")" /f </dev/null >/dev/null 2>&1
# The dialogs are in Simplified Chinese with the usual Chinese dialog font;
# Wine takes the CJK font that setup.sh installs in its place (and for the
# CJK characters of captions, whose font links to the same face). The face
# names are not ANSI: the settings go in through a UTF-16 registry file.
fonts_reg="$blocks/fonts.reg"
printf '\xff\xfe' > "$fonts_reg"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n"宋体"="WenQuanYi Micro Hei"\r\n"SimSun"="WenQuanYi Micro Hei"\r\n' \
  | iconv -f UTF-8 -t UTF-16LE >> "$fonts_reg"
wine regedit /s "$(windows_path "$fonts_reg")" </dev/null >/dev/null 2>&1
# No window manager on the display: Wine would wait for one each time a dialog hides.
wine reg add 'HKCU\Software\Wine\AppDefaults\dravik.exe\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1

cp "$here/showcase.host" "$out/insblk.host"
status=0
wine "$dist/dravik.exe" "$(windows_path "$out/insblk.host")" --out "$(windows_path "$out")" \
  --set "PLUGIN=$(windows_path "$dist/Grimbal.dll")" </dev/null || status=$?
echo "settings kept by the plug-in:"
wine reg query "$key" /s </dev/null 2>/dev/null | tr -d '\r' | sed -n '/REG_/p'
ls "$out"
exit $status
