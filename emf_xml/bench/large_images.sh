#!/usr/bin/env bash
# A 48-megapixel (8000 x 6000) PNG and 24-bit BMP converted under Wine through
# emf2xml.exe (the library's own code path), with the time of each (best of
# three) and the most memory the process held (its peak resident size, Wine's
# own included). A 100 x 100 PNG converted the same way gives what Wine and
# the program take without any image.
#   bash large_images.sh DIST_DIR   (inside a running Wine session)
set -euo pipefail
dist="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import struct, sys, zlib
folder = sys.argv[1]

# Gradients with a grid of dark lines: rows built once per distinct content.
def rows(width, height):
    cache = {}
    red = bytes(x * 255 // width for x in range(width))
    for y in range(height):
        key = (y * 255 // height, y % 400 < 8)
        if key not in cache:
            green, dark = key
            row = bytearray(3 * width)
            row[0::3] = red
            row[1::3] = bytes([green]) * width
            row[2::3] = bytes((x // 8) % 256 for x in range(width))
            for x in range(0, width, 400):
                row[3 * x:3 * (x + 8)] = b"\x14" * 24
            if dark:
                row = bytearray(b"\x14" * (3 * width))
            cache[key] = bytes(row)
        yield cache[key]

def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

def png(path, width, height):
    deflate = zlib.compressobj(1)
    data = bytearray()
    for row in rows(width, height):
        data += deflate.compress(b"\x00" + row)
    data += deflate.flush()
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", bytes(data)) + chunk(b"IEND", b""))

def bmp(path, width, height):
    stride = width * 3
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + stride * height, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 2835, 2835, 0, 0))
        for row in reversed(list(rows(width, height))):
            bgr = bytearray(row)
            bgr[0::3], bgr[2::3] = row[2::3], row[0::3]
            f.write(bgr)

png(folder + "/small.png", 100, 100)
png(folder + "/48mp.png", 8000, 6000)
bmp(folder + "/48mp.bmp", 8000, 6000)
PY
for name in small.png 48mp.png 48mp.bmp; do
  best="" most=0
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" wine "$dist/emf2xml.exe" "$work/$name" -o "$work/out.xml" >/dev/null 2>&1 || true
    read -r seconds kilobytes < <(tail -n 1 "$work/time")
    if [ -z "$best" ] || awk "BEGIN { exit !($seconds < $best) }"; then best=$seconds; fi
    [ "$kilobytes" -gt "$most" ] && most=$kilobytes
  done
  printf '%-9s %8s bytes of XML  %6s s  %8s KB at most\n' "$name" "$(wc -c <"$work/out.xml")" "$best" "$most"
done
