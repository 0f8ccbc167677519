#!/usr/bin/env bash
# check_ratios.sh HEADING LINES BENCHMARK [ARGS...]
# Runs BENCHMARK with ARGS into a pipe and fails unless its output carries no colour escapes,
# has the ratio heading ending in HEADING, and under it only lines of the kind LINES:
# "ratio" (NAME 1.23x) or "missing" (NAME no ratio: ...), at least one.
set -uo pipefail
heading=$1 lines=$2
shift 2
output=$("$@" 2>/dev/null) || { echo "$1 exited with $?" >&2; exit 1; }
printf '%s\n' "$output"
if [[ $output == *$'\e'* ]]; then
  echo "FAIL: colour escapes in output into a pipe" >&2
  exit 1
fi
case $lines in
  ratio) pattern='^  [^ ]+ +[0-9]+\.[0-9]+x( |$)' ;;
  missing) pattern='^  [^ ]+ +no ratio: .+ (did not run|failed)' ;;
  *) echo "unknown kind of line: $lines" >&2; exit 2 ;;
esac
printf '%s\n' "$output" | awk -v heading="ratio against memcpy of the same output bytes$heading" -v pattern="$pattern" '
  $0 == heading { found = 1; next }
  found && $0 != "" { if ($0 ~ pattern) ++good; else { print "FAIL: unexpected line under the heading: " $0; exit 1 } }
  END {
    if (!found) { print "FAIL: no heading \"" heading "\""; exit 1 }
    if (!good) { print "FAIL: no line under the heading"; exit 1 }
  }' >&2
