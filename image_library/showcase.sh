#!/usr/bin/env bash
# Zandor's converters on sample images, and its entry points as an outside caller
# reaches them. Called by scripts/main.sh: showcase.sh DIST OUT CORPUS (inside a Wine session).
set -u
dist=$1 out=$2 corpus=$3
winpath() { echo "Z:$(realpath -m "$1" | sed 's|/|\\|g')"; }
convert() {
  wine "$dist/zandor-convert.exe" "$1" "$(winpath "$2")" "$(winpath "$3")" \
    && echo "  $1 $(basename "$2") -> $(basename "$3")" || echo "  $1 $(basename "$2"): no output"
}
convert bmp2jpg "$corpus/images/bmp-rgb24.bmp" "$out/rgb24.jpg"
# bmp-pal8.bmp carries 252 palette entries, not the full 256 the converters take: refused
convert bmp2jpg "$corpus/images/bmp-pal8.bmp" "$out/pal8-indices-as-grey.jpg"
convert bmp2jpg-rgb "$corpus/images/bmp-pal8.bmp" "$out/pal8-colours.jpg"
convert jpg2bmp "$corpus/images/jpeg-gray.jpg" "$out/gray.bmp"
convert jpg2bmp "$corpus/images/jpeg-cmyk.jpg" "$out/cmyk-32bit.bmp"
convert jpg2bmp "$out/rgb24.jpg" "$out/rgb24-roundtrip.bmp"
convert bmp2jpg "$corpus/images/bmp-rgb16-565.bmp" "$out/rgb16.jpg"   # 16-bit: refused, nothing written
convert jpg2bmp "$corpus/images/bmp-rgb24.bmp" "$out/not-a-jpeg.bmp"  # library message, nothing written

# The grid control as a program embeds it: pictures of the demo's window, its
# stored grid, its virtual grid of a million rows, and that grid scrolled to the end.
if wine "$dist/grid-demo.exe" --shots "$(winpath "$out")"; then
  for picture in grid-demo-window stored-grid virtual-grid virtual-grid-end stored-grid-editing; do
    if [ -f "$out/$picture.bmp" ]; then
      # ImageMagick's convert, not the converter function above
      command convert "$out/$picture.bmp" "$out/$picture.png" && rm -f "$out/$picture.bmp" && echo "  saved $picture.png"
    else
      echo "  no picture of $picture" >&2
    fi
  done
else
  echo "  grid-demo failed" >&2
fi

# The parts printed: every page as an enhanced metafile, the first also as a picture.
if wine "$dist/grid-demo.exe" --print "$(winpath "$out")"; then
  if [ -f "$out/grid-page-1.bmp" ]; then
    command convert "$out/grid-page-1.bmp" "$out/grid-printed-page-1.png" && rm -f "$out/grid-page-1.bmp" \
      && echo "  saved grid-printed-page-1.png"
  fi
else
  echo "  grid-demo could not print" >&2
fi
