#!/usr/bin/python3
"""Measures the peers beside our resampler benchmark, on the same sizes, in one run.

ImageMagick `-scale` (single thread): the time of `convert SRC.mpc -scale WxH! null:`
minus that of `convert SRC.mpc null:`, so reading the memory-mapped pixel cache is
not counted. Pillow: `Image.resize(box)` and, at integer factors, `Image.reduce`,
on images already in memory. Prints source megapixels per second and our ratio.

usage: peer_scaling.py PATH/TO/raster_resampler_bench [--repeat N]
"""
import argparse
import json
import os
import subprocess
import tempfile
import time

from PIL import Image

# The distribution's ImageMagick itself, not a wrapper that may stand before it on the PATH.
MAGICK = "/usr/bin/convert-im6.q16" if os.path.exists("/usr/bin/convert-im6.q16") else "convert"

CASES = [  # name in our benchmark, mode, source size, target size
    ("bgr24_8000x6000_to_1000x750", "RGB", (8000, 6000), (1000, 750)),
    ("bgr24_8000x6000_to_1234x925", "RGB", (8000, 6000), (1234, 925)),
    ("coverage1_20000x14000_to_2000x1400", "1", (20000, 14000), (2000, 1400)),
]


def best_of(repeat, action):
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        action()
        best = min(best, time.perf_counter() - start)
    return best


def source_image(mode, size):
    noise = Image.effect_noise(size, 64).convert("L")
    if mode == "1":
        return noise.point(lambda v: 255 if v > 40 else 0).convert("1")
    return Image.merge("RGB", (noise, noise.transpose(Image.Transpose.FLIP_LEFT_RIGHT), noise.rotate(180)))


# The distribution's resource policy caps images at 16K pixels a side and 256 MiB,
# which would push these sizes into a disk cache; a policy of our own lifts that.
POLICY = """<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="area" value="4GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
"""


def magick_seconds(mpc, target, repeat):
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1", MAGICK_CONFIGURE_PATH=os.path.dirname(mpc))
    run = lambda extra: subprocess.run([MAGICK, "-limit", "thread", "1", mpc, *extra, "null:"],
                                       check=True, env=env)
    base = best_of(repeat, lambda: run([]))
    scaled = best_of(repeat, lambda: run(["-scale", f"{target[0]}x{target[1]}!"]))
    return max(scaled - base, 1e-9)


def ours(bench, repeat):
    out = subprocess.run([bench, "--benchmark_filter=bgr24|coverage1_20000", "--benchmark_format=json",
                          f"--benchmark_repetitions={repeat}"],
                         check=True, capture_output=True, text=True).stdout
    runs = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("run_type") == "iteration":
            runs.setdefault(b["run_name"].split("/")[1], []).append(b["source_MP/s"])
    return {name: sorted(values)[len(values) // 2] for name, values in runs.items()}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bench")
    parser.add_argument("--repeat", type=int, default=3)
    args = parser.parse_args()
    rates = ours(args.bench, args.repeat)
    print(f"{'case':40} {'ours':>8} {'IM scale':>9} {'PIL box':>8} {'PIL reduce':>10}   ratios ours/IM, ours/box, ours/reduce")
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "policy.xml"), "w") as policy:
            policy.write(POLICY)
        for name, mode, size, target in CASES:
            image = source_image(mode, size)
            mpc = os.path.join(folder, f"{name}.mpc")
            image.save(mpc.replace(".mpc", ".pnm"))
            subprocess.run([MAGICK, mpc.replace(".mpc", ".pnm"), mpc], check=True,
                           env=dict(os.environ, MAGICK_CONFIGURE_PATH=folder))
            os.remove(mpc.replace(".mpc", ".pnm"))
            mp = size[0] * size[1] / 1e6
            im_rate = mp / magick_seconds(mpc, target, args.repeat)
            # Pillow resizes 1-bit images only by nearest neighbour; its grey mode is the fair peer.
            pil = image.convert("L") if mode == "1" else image
            box_rate = mp / best_of(args.repeat, lambda: pil.resize(target, Image.Resampling.BOX))
            factor = size[0] // target[0]
            integral = size[0] % target[0] == 0 and size[1] == target[1] * factor
            reduce_rate = mp / best_of(args.repeat, lambda: pil.reduce(factor)) if integral else None
            our = rates.get(name, float("nan"))
            reduce_text = f"{reduce_rate:10.0f}" if reduce_rate else f"{'n/a':>10}"
            ratio_reduce = f"{our / reduce_rate:.2f}" if reduce_rate else "n/a"
            print(f"{name:40} {our:8.0f} {im_rate:9.0f} {box_rate:8.0f} {reduce_text}   "
                  f"{our / im_rate:.2f}, {our / box_rate:.2f}, {ratio_reduce}", flush=True)


if __name__ == "__main__":
    main()
