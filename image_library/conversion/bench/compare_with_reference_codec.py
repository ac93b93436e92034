#!/usr/bin/env python3
"""Times the converters against the reference codec tools on one large image.

usage: compare_with_reference_codec.py ZANDOR_CONVERT [WIDTH HEIGHT]

Both sides run as whole processes on the same files in the same run (best of
five): bmp2jpg against `cjpeg -quality 60 -baseline`, jpg2bmp against
`djpeg -bmp`. Prints seconds and the ratio ours / reference.
"""
import os
import struct
import subprocess
import sys
import tempfile
import time


def write_bmp(path, width, height):
    row_len = (width * 3 + 3) & ~3
    # A smooth picture with some texture: a long gradient strip shifted per row.
    strip = bytes(((i * 7) ^ (i >> 5)) & 255 for i in range(row_len + 3 * height))
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + row_len * height, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, row_len * height, 0, 0, 0, 0))
        for y in range(height):
            f.write(strip[3 * (y % 997): 3 * (y % 997) + row_len])


def best_of(command, runs=5):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        elapsed = time.perf_counter() - start
        best = elapsed if best is None else min(best, elapsed)
    return best


def main():
    tool = sys.argv[1]
    width, height = (int(sys.argv[2]), int(sys.argv[3])) if len(sys.argv) > 3 else (8000, 6000)
    with tempfile.TemporaryDirectory() as tmp:
        bmp, jpg = os.path.join(tmp, "in.bmp"), os.path.join(tmp, "in.jpg")
        write_bmp(bmp, width, height)
        subprocess.run(["cjpeg", "-quality", "60", "-baseline", "-outfile", jpg, bmp], check=True)
        rows = [
            ("BMP -> JPEG", [tool, "bmp2jpg", bmp, os.path.join(tmp, "ours.jpg")],
             ["cjpeg", "-quality", "60", "-baseline", "-outfile", os.path.join(tmp, "ref.jpg"), bmp]),
            ("JPEG -> BMP", [tool, "jpg2bmp", jpg, os.path.join(tmp, "ours.bmp")],
             ["djpeg", "-bmp", "-outfile", os.path.join(tmp, "ref.bmp"), jpg]),
        ]
        print("%dx%d 24-bit" % (width, height))
        for name, ours, ref in rows:
            a, b = best_of(ours), best_of(ref)
            print("%-12s ours %.3f s  reference %.3f s  ratio %.3f" % (name, a, b, a / b))


if __name__ == "__main__":
    main()
