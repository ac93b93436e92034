#!/usr/bin/env bash
# Converts a few corpus metafiles with emf2xml.exe under Wine, then one source
# of each other kind (Windows metafile, gzip metafile, image, three pages of
# text, rich text), each with a PNG picture of its first page.
#   bash showcase.sh DIST_DIR OUT_DIR CORPUS_DIR   (inside a running Wine session)
set -uo pipefail
dist="$1" out="$2" corpus="$3"
mkdir -p "$out"
status=0
for name in libemf2svg-test-005.emf libemf2svg-test-007.emf libuemf-test_libuemf_ref.emf aspose-Fonts.emf \
            pillow-drawing.emf malformed/bad_corrupted_2014-12-13-132605.emf; do
  source="$corpus/emf/$name"
  [ -f "$source" ] || continue
  leaf=$(basename "$name" .emf)
  wine "$dist/emf2xml.exe" "$source" -o "$out/$leaf.xml" --log "$out/$leaf.log.txt" </dev/null >/dev/null 2>"$out/$leaf.err.txt"
  rc=$?
  # 3: not an enhanced metafile; 4: cut short at a damaged record (the text so far is kept).
  case $rc in 0|3|4) ;; *) status=1 ;; esac
  echo "$name -> $leaf.xml (exit $rc, $(stat -c %s "$out/$leaf.xml" 2>/dev/null || echo 0) bytes)"
  [ -s "$out/$leaf.err.txt" ] || rm -f "$out/$leaf.err.txt"
done

# Sources of the other kinds; the text and the compressed metafile are made here.
sources="$out/sources"
mkdir -p "$sources"
gzip -c "$corpus/emf/libemf2svg-test-044.emf" > "$sources/chart.emz"
python3 - "$sources" <<'PY'
import sys
folder = sys.argv[1]
with open(folder + "/three-pages.txt", "w", newline="\r\n") as f:
    for i in range(1, 221):
        f.write("Line %d: the quick brown fox jumps over the lazy dog, and the page goes on.\n" % i)
        if i % 40 == 0:
            f.write("\n")
with open(folder + "/letter.rtf", "w") as f:
    f.write(r"""{\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1\froman Times New Roman;}{\f2\fmodern Courier New;}}
{\colortbl;\red200\green0\blue0;\red0\green90\blue160;}
{\info{\title Showcase letter}}
\f1\fs48\cf2 A rich-text letter\par
\f0\fs24\cf0 This paragraph has {\b bold}, {\i italic}, {\ul underlined} and {\cf1 red} words, a tab\tab here, and a line\line break.\par
\f2\fs20 Courier for code: x = 42;\par
\f0\fs24 Caf\'e9, na\u239?ve, \u8364? 5 and \ldblquote quotes\rdblquote .\par
\fs32 Bigger text, {\b\i bold italic}.\par
}""")
PY
for source in "$corpus/wmf/aspose-eye.wmf" "$sources/chart.emz" "$corpus/images/png-rgba32.png" \
              "$sources/three-pages.txt" "$sources/letter.rtf"; do
  [ -f "$source" ] || continue
  leaf=$(basename "$source")
  leaf=${leaf//./_}
  wine "$dist/emf2xml.exe" "$source" -o "$out/$leaf.xml" --picture "$out/$leaf.png" </dev/null >/dev/null 2>"$out/$leaf.err.txt"
  rc=$?
  [ $rc -eq 0 ] || status=1
  echo "$(basename "$source") -> $leaf.xml, $leaf.png (exit $rc, $(stat -c %s "$out/$leaf.xml" 2>/dev/null || echo 0) bytes)"
  [ -s "$out/$leaf.err.txt" ] || rm -f "$out/$leaf.err.txt"
done
exit $status
