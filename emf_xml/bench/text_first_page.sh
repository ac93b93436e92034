#!/usr/bin/env bash
# Time to the first page's XML under Wine, through emf2xml.exe (the library's
# own code path), of: a 5 MB plain text, a 5 MB text without spaces, and a
# 10 MB rich-text document with tables and pictures. The start of Wine and of
# the program is taken off by timing a one-line text the same way; each figure
# is the best of three runs. With the in-process timing program of the same
# tree (tessik_text_timing.exe), page 1 of each file is also timed inside one
# process, without the start of Wine and the program, nor the XML.
#   bash text_first_page.sh DIST_DIR [TIMING_EXE]   (inside a running Wine session)
set -euo pipefail
dist="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, struct, sys, zlib
random.seed(7)
folder = sys.argv[1]
words = "the quick brown fox jumps over lazy dog page layout".split()
with open(folder + "/big.txt", "w", newline="\r\n") as f:
    size = 0
    while size < 5 * 1024 * 1024:
        line = " ".join(random.choice(words) for _ in range(12)) + "\n"
        f.write(line)
        size += len(line) + 1
with open(folder + "/nospaces.txt", "w") as f:
    f.write("x" * (5 * 1024 * 1024))
with open(folder + "/small.txt", "w") as f:
    f.write("one line\n")

def png(width, height):
    raw = b"".join(b"\0" + b"".join(bytes((x * 7 % 256, y * 5 % 256, 128)) for x in range(width)) for y in range(height))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
picture = png(200, 150).hex()
picture = "\n".join(picture[i:i + 128] for i in range(0, len(picture), 128))
with open(folder + "/big.rtf", "w", newline="\r\n") as f:
    f.write("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}{\\f1\\froman\\fcharset161 Times;}}\n"
            "{\\colortbl;\\red0\\green0\\blue0;\\red200\\green220\\blue255;}\n")
    size, section = 0, 0
    while size < 10 * 1024 * 1024:
        section += 1
        block = ["\\pard\\sb240\\sa120\\b\\fs32 Section %d\\b0\\fs22\\par\n" % section]
        block.append("\\pard\\qj\\sa120 " + " ".join(random.choice(words) for _ in range(120)) + "\\par\n")
        for row in range(4):
            block.append("\\trowd\\trgaph108\\trleft-108\\trbrdrt\\brdrs\\brdrw10\\trbrdrb\\brdrs\\brdrw10"
                         "\\clcbpat2\\cellx3000\\cellx6000\\cellx9000\\pard\\intbl ")
            block.append("\\cell ".join(" ".join(random.choice(words) for _ in range(8)) for _ in range(3)))
            block.append("\\cell\\row\n")
        block.append("\\pard Picture {\\pict\\pngblip\\picw200\\pich150\\picwgoal3000\\pichgoal2250\n%s\n} after.\\par\n" % picture)
        text = "".join(block)
        f.write(text)
        size += len(text)
    f.write("}\n")
PY
best() {
  local best_ms=999999
  for _ in 1 2 3; do
    local start end
    start=$(date +%s%N)
    wine "$dist/emf2xml.exe" "$1" -o "$work/out.xml" </dev/null >/dev/null 2>&1
    end=$(date +%s%N)
    local ms=$(( (end - start) / 1000000 ))
    [ $ms -lt $best_ms ] && best_ms=$ms
  done
  echo $best_ms
}
if [ -n "${2:-}" ]; then
  wine "$2" "$work/big.txt" "$work/nospaces.txt" "$work/big.rtf" --runs 5 </dev/null 2>/dev/null | sed "s|$work/||"
fi
small=$(best "$work/small.txt")
echo "one-line text (Wine and program start): $small ms"
for input in big.txt nospaces.txt big.rtf; do
  total=$(best "$work/$input")
  echo "$input ($(( $(stat -c %s "$work/$input") / 1024 / 1024 )) MB): $total ms, first page beyond the start: $((total - small)) ms"
done
