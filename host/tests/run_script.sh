#!/bin/sh
# Runs a host script program under Wine with its output in a file: a Wine
# helper process that outlives the program (the desktop window process) keeps
# inherited pipes open, and a test reading the program's output through a
# pipe would wait for it.
#   run_script.sh <wine-run> <host.exe> <log> <arguments>...
runner="$1"; program="$2"; log="$3"; shift 3
"$runner" "$program" "$@" > "$log" 2>&1 < /dev/null
status=$?
cat "$log"
exit $status
