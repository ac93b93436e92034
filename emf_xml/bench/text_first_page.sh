#!/usr/bin/env bash
# Time to the first page's XML of a 5 MB plain text under Wine, through
# emf2xml.exe (the library's own code path); the start of Wine and of the
# program is taken off by timing a one-line text the same way.
#   bash text_first_page.sh DIST_DIR   (inside a running Wine session)
set -euo pipefail
dist="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" <<'PY'
import random, sys
random.seed(7)
words = "the quick brown fox jumps over lazy dog page layout".split()
with open(sys.argv[1] + "/big.txt", "w", newline="\r\n") as f:
    size = 0
    while size < 5 * 1024 * 1024:
        line = " ".join(random.choice(words) for _ in range(12)) + "\n"
        f.write(line)
        size += len(line) + 1
with open(sys.argv[1] + "/small.txt", "w") as f:
    f.write("one line\n")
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
small=$(best "$work/small.txt")
big=$(best "$work/big.txt")
echo "5 MB text: $big ms; one-line text: $small ms; first page of the 5 MB text beyond Wine's start: $((big - small)) ms"
