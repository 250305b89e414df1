#!/usr/bin/env bash
# 1,000 "Run" items with Wait on a trivial program in execute mode (headless), against a shell
# script that runs the same program as many times: what a user would write to run programs one
# after another. The two take turns run by run, so that load from elsewhere falls on both alike.
# Medians of RUNS runs; ratio = tasklane / sh.
# Usage: [BUILD_DIR=build] [RUNS=11] [ITEMS=1000] bench/run_items.sh
source "$(dirname "$0")/common.sh"
runs=${RUNS:-11} # the two differ by a few percent: fewer runs are within the noise of a busy host
items=${ITEMS:-1000}
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
program=$(type -P true) # the program file, not the shell builtin
bench_work run-items

awk -v n="$items" -v p="$program" 'BEGIN {
  printf "Tasklane 3.0\r\n"
  for (i = 0; i < n; i++) printf "%s\r\n\r\n\r\n0\r\n\r\n\r\nX\r\nNormal\r\n", p
}' >"$work/run.tln"
awk -v n="$items" -v p="$program" 'BEGIN {
  print "#!/bin/sh"
  for (i = 0; i < n; i++) print p
}' >"$work/run.sh"
chmod +x "$work/run.sh"

read -r run_tasklane run_sh < <(compare_turns "" "$work/run.tln" "$work/run.sh")
header "sh"
row "$items Run items with Wait ($program)" "$run_tasklane" "$run_sh"
