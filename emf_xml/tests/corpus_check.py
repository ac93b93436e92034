#!/usr/bin/env python3
"""Converts every enhanced metafile of the corpus and checks each document:

  * the converter does not crash (native emf2xml exits 0, 3 or 4; the export
    dump converts every file);
  * the text, with its declaration taken as windows-1252, is well-formed XML
    (a document cut short at a damaged record is checked as far as it goes);
  * its SHA-256 equals the one recorded in corpus_digests.txt, so that the
    native build and the library under Wine give the same bytes.

  corpus_check.py --native EMF2XML CORPUS_DIR DIGESTS [--write]
  corpus_check.py --wine WINE_RUN EXPORT_DUMP CORPUS_DIR DIGESTS

Other sources (Windows metafiles, images; damaged ones included) are checked
for the first two points, each file's result and size are listed, and each
file's outcome must be the one recorded in EXPECTED (so that a change that
refuses every Windows metafile or every image fails): "converts" (1, a whole
document), "partial" (1, a document cut short at a damaged record), "empty" (1,
no document) or "refused" (0).

  corpus_check.py --sources WINE_RUN EXPORT_DUMP EXPECTED CORPUS_DIR... [--write]
"""
import hashlib
import os
import subprocess
import sys
import tempfile
import xml.parsers.expat

DECLARATION = b'<?xml version="1.0" standalone="yes" ?>\n'

# Code page 1252 as Windows has it: Python's codec leaves five bytes undefined
# that Windows maps to the control characters of the same value.
def decode_1252(data):
    out = []
    for byte in data:
        if byte in (0x81, 0x8D, 0x8F, 0x90, 0x9D):
            out.append(chr(byte))
        else:
            out.append(bytes([byte]).decode("cp1252"))
    return "".join(out)


def check_xml(name, data):
    """Returns an error text, or None."""
    if not data:
        return None  # nothing written: not a readable metafile
    if not data.startswith(DECLARATION):
        return "does not start with the declaration"
    text = decode_1252(data[len(DECLARATION):])
    body = ('<?xml version="1.0" encoding="utf-8" standalone="yes" ?>\n' + text).encode("utf-8")
    complete = data.endswith(b"</document>\n<!-- EOF -->\n\n")
    parser = xml.parsers.expat.ParserCreate()
    try:
        parser.Parse(body, complete)
    except xml.parsers.expat.ExpatError as error:
        return "not well-formed: %s" % error
    return None


def corpus_files(corpus):
    files = []
    for root, _, names in os.walk(corpus):
        for name in names:
            files.append(os.path.join(root, name))
    return sorted(files)


def key(corpus, path):
    return os.path.relpath(path, corpus)


def native_outputs(emf2xml, corpus):
    outputs = {}
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out.xml")
        for path in corpus_files(corpus):
            if os.path.exists(out):
                os.remove(out)
            result = subprocess.run([emf2xml, path, "-o", out], capture_output=True, timeout=120)
            if result.returncode not in (0, 3, 4):
                raise SystemExit("%s: emf2xml exited with %d %s" % (path, result.returncode, result.stderr))
            with open(out, "rb") as f:
                outputs[key(corpus, path)] = f.read()
    return outputs


def wine_outputs(wine_run, dump, corpus, results=None):
    outputs = {}
    files = corpus_files(corpus)
    with tempfile.TemporaryDirectory() as scratch:
        # One Wine process for all files; the dump names outputs after the file name.
        by_leaf = {}
        for path in files:
            by_leaf.setdefault(os.path.basename(path), []).append(path)
        batches = [[]]
        for path in files:
            if any(os.path.basename(path) == os.path.basename(p) for p in batches[-1]):
                batches.append([])
            batches[-1].append(path)
        for batch in batches:
            result = subprocess.run([wine_run, dump, scratch] + batch, capture_output=True, timeout=600)
            if result.returncode != 0:
                raise SystemExit("export dump failed (%d): %s %s" % (result.returncode, result.stdout, result.stderr))
            if results is not None:
                for line in result.stdout.decode("utf-8", "replace").splitlines():
                    code, _, path = line.strip().partition(" ")
                    if path:
                        results[key(corpus, path)] = int(code)
            for path in batch:
                with open(os.path.join(scratch, os.path.basename(path) + ".xml"), "rb") as f:
                    outputs[key(corpus, path)] = f.read()
    return outputs


def outcome(result, data):
    if result == 0:
        return "refused"
    if not data:
        return "empty"
    return "converts" if data.endswith(b"</document>\n<!-- EOF -->\n\n") else "partial"


def check_sources(wine_run, dump, expected_path, corpora, write):
    failures = []
    outcomes = {}
    for corpus in corpora:
        results = {}
        outputs = wine_outputs(wine_run, dump, corpus, results)
        for name in sorted(outputs):
            label = os.path.join(os.path.basename(corpus), name)
            error = check_xml(name, outputs[name])
            outcomes[label] = outcome(results.get(name, -1), outputs[name])
            print("%-50s %8d bytes  %-8s%s" % (label, len(outputs[name]), outcomes[label],
                                                "" if not error else "  " + error))
            if error:
                failures.append("%s: %s" % (label, error))
    if write:
        with open(expected_path, "w") as f:
            for label in sorted(outcomes):
                f.write("%-8s  %s\n" % (outcomes[label], label))
        return 0
    expected = {}
    with open(expected_path) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                want, name = line.split(None, 1)
                expected[name.strip()] = want
    for label in sorted(outcomes):
        if expected.get(label) != outcomes[label]:
            failures.append("%s: %s, recorded %s" % (label, outcomes[label], expected.get(label)))
    for label in sorted(set(expected) - set(outcomes)):
        failures.append("%s: recorded but not converted" % label)
    for failure in failures:
        print(failure)
    print("%d files: %s; %d problems" % (
        len(outcomes), ", ".join("%d %s" % (list(outcomes.values()).count(o), o)
                                 for o in ("converts", "partial", "empty", "refused")), len(failures)))
    return 1 if failures else 0


def main(argv):
    write = "--write" in argv
    argv = [a for a in argv if a != "--write"]
    if argv[1] == "--sources":
        return check_sources(argv[2], argv[3], argv[4], argv[5:], write)
    if argv[1] == "--native":
        emf2xml, corpus, digests_path = argv[2:5]
        outputs = native_outputs(emf2xml, corpus)
    elif argv[1] == "--wine":
        wine_run, dump, corpus, digests_path = argv[2:6]
        outputs = wine_outputs(wine_run, dump, corpus)
    else:
        raise SystemExit(__doc__)

    if write:
        with open(digests_path, "w") as f:
            for name in sorted(outputs):
                f.write("%s  %s\n" % (hashlib.sha256(outputs[name]).hexdigest(), name))
        return 0

    expected = {}
    with open(digests_path) as f:
        for line in f:
            digest, name = line.rstrip("\n").split("  ", 1)
            expected[name] = digest
    failures = []
    for name in sorted(outputs):
        error = check_xml(name, outputs[name])
        if error:
            failures.append("%s: %s" % (name, error))
        digest = hashlib.sha256(outputs[name]).hexdigest()
        if expected.get(name) != digest:
            failures.append("%s: digest %s, recorded %s" % (name, digest, expected.get(name)))
    for name in sorted(set(expected) - set(outputs)):
        failures.append("%s: recorded but not converted" % name)
    for failure in failures:
        print(failure)
    print("%d files converted, %d problems" % (len(outputs), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
