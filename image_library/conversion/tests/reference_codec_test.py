#!/usr/bin/env python3
"""The converters against the reference codec tools on the same inputs.

usage: reference_codec_test.py [--wine-paths] CONVERTER [ARGS...]

bmp2jpg on a 24-bit BMP must give the very bytes of `cjpeg -quality 60 -baseline`;
bmp2jpg-rgb on an 8-bit colour-palette BMP the bytes cjpeg gives for the same
picture with the palette applied; jpg2bmp the pixels of `djpeg -bmp`.
"""
import os
import struct
import subprocess
import sys
import tempfile


def bmp_bytes(width, height, bits, rows, palette=None):
    """A bottom-up BMP with resolution fields 0; rows are given bottom first, unpadded."""
    row_len = (width * bits // 8 + 3) & ~3
    pixels = b"".join(r + b"\0" * (row_len - len(r)) for r in rows)
    pal = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette) if palette else b""
    offset = 54 + len(pal)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(pixels), 0, 0, 0, 0)
    return header + info + pal + pixels


def picture(width, height):
    """A deterministic picture with gradients and edges (r, g, b per pixel)."""
    return [[((x * 7 + y * 3) & 255, (x * y) & 255, (255 - x * 5 + y) & 255) for x in range(width)]
            for y in range(height)]


def rgb24_rows(pic):
    return [b"".join(bytes((b, g, r)) for (r, g, b) in row) for row in pic]


def bmp_pixels(path):
    """(width, height, bits, rows bottom first unpadded) of a BMP file."""
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    row_len = (width * bits // 8 + 3) & ~3
    rows = [data[offset + y * row_len: offset + y * row_len + width * bits // 8] for y in range(height)]
    return width, height, bits, rows


def main():
    args = sys.argv[1:]
    wine_paths = args and args[0] == "--wine-paths"
    if wine_paths:
        args = args[1:]
    converter = args

    def native(path):
        return "Z:" + path.replace("/", "\\") if wine_paths else path

    def convert(command, src, dst):
        subprocess.run(converter + [command, native(src), native(dst)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        p = lambda name: os.path.join(tmp, name)

        # 24-bit, odd width (row padding), several MCU rows.
        pic = picture(37, 29)
        open(p("rgb.bmp"), "wb").write(bmp_bytes(37, 29, 24, rgb24_rows(pic)))
        convert("bmp2jpg", p("rgb.bmp"), p("ours.jpg"))
        subprocess.run(["cjpeg", "-quality", "60", "-baseline", "-outfile", p("ref.jpg"), p("rgb.bmp")], check=True)
        if open(p("ours.jpg"), "rb").read() != open(p("ref.jpg"), "rb").read():
            failures.append("bmp2jpg differs from cjpeg on a 24-bit BMP")

        # 8-bit with a colour palette, expanded: compared with the palette applied.
        palette = [((i * 37) & 255, (i * 91) & 255, (255 - i) & 255) for i in range(256)]
        indices = [bytes(((x + 3 * y) * 5) & 255 for x in range(21)) for y in range(13)]
        open(p("pal.bmp"), "wb").write(bmp_bytes(21, 13, 8, indices, palette))
        applied = [b"".join(bytes((palette[i][2], palette[i][1], palette[i][0])) for i in row) for row in indices]
        open(p("applied.bmp"), "wb").write(bmp_bytes(21, 13, 24, applied))
        convert("bmp2jpg-rgb", p("pal.bmp"), p("ours-rgb.jpg"))
        subprocess.run(["cjpeg", "-quality", "60", "-baseline", "-outfile", p("ref-rgb.jpg"), p("applied.bmp")],
                       check=True)
        if open(p("ours-rgb.jpg"), "rb").read() != open(p("ref-rgb.jpg"), "rb").read():
            failures.append("bmp2jpg-rgb differs from cjpeg on an 8-bit palette BMP")

        # JPEG to BMP, colour and greyscale, against djpeg's pixels.
        subprocess.run(["cjpeg", "-grayscale", "-outfile", p("grey.jpg"), p("rgb.bmp")], check=True)
        for jpeg in ("ref.jpg", "grey.jpg"):
            convert("jpg2bmp", p(jpeg), p("ours.bmp"))
            subprocess.run(["djpeg", "-bmp", "-outfile", p("ref.bmp"), p(jpeg)], check=True)
            ours, ref = bmp_pixels(p("ours.bmp")), bmp_pixels(p("ref.bmp"))
            if ours != ref:
                failures.append("jpg2bmp pixels differ from djpeg -bmp on " + jpeg)

    for f in failures:
        print("FAIL:", f)
    print("reference codec comparison:", "ok" if not failures else "%d failure(s)" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
