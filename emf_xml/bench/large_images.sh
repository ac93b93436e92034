#!/usr/bin/env bash
# A 48-megapixel (8000 x 6000) PNG, 24-bit BMP and uncompressed TIFF (strips
# of 16 rows) converted under Wine through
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

def tiff(path, width, height, rows_per_strip):
    strips = (height + rows_per_strip - 1) // rows_per_strip
    stride = width * 3
    with open(path, "wb") as f:
        f.write(b"II*\0" + struct.pack("<I", 8 + stride * height))
        for row in rows(width, height):
            f.write(row)
        bits = f.tell()
        f.write(struct.pack("<HHH", 8, 8, 8))
        offsets = f.tell()
        f.write(struct.pack("<%dI" % strips, *[8 + s * rows_per_strip * stride for s in range(strips)]))
        counts = f.tell()
        f.write(struct.pack("<%dI" % strips, *[min(rows_per_strip, height - s * rows_per_strip) * stride
                                               for s in range(strips)]))
        directory = f.tell()
        entries = [(256, 4, 1, width), (257, 4, 1, height), (258, 3, 3, bits), (259, 3, 1, 1), (262, 3, 1, 2),
                   (273, 4, strips, offsets), (277, 3, 1, 3), (278, 4, 1, rows_per_strip), (279, 4, strips, counts)]
        f.write(struct.pack("<H", len(entries)))
        for tag, kind, count, value in entries:
            f.write(struct.pack("<HHII", tag, kind, count, value))
        f.write(struct.pack("<I", 0))
        f.seek(4)
        f.write(struct.pack("<I", directory))

png(folder + "/small.png", 100, 100)
png(folder + "/48mp.png", 8000, 6000)
bmp(folder + "/48mp.bmp", 8000, 6000)
tiff(folder + "/48mp.tif", 8000, 6000, 16)
PY
for name in small.png 48mp.png 48mp.bmp 48mp.tif; do
  best="" most=0
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" wine "$dist/emf2xml.exe" "$work/$name" -o "$work/out.xml" >/dev/null 2>&1 || true
    read -r seconds kilobytes < <(tail -n 1 "$work/time")
    if [ -z "$best" ] || awk "BEGIN { exit !($seconds < $best) }"; then best=$seconds; fi
    [ "$kilobytes" -gt "$most" ] && most=$kilobytes
  done
  printf '%-9s %8s bytes of XML  %6s s  %8s KB at most\n' "$name" "$(wc -c <"$work/out.xml")" "$best" "$most"
done
