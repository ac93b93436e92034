#!/usr/bin/env bash
# Converts a few corpus metafiles with emf2xml.exe under Wine.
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
exit $status
