#!/usr/bin/env bash
# -execute of a script of 100,000 items that are all switched off: what a run pays to read a
# script before it has anything to do. Against cat reading the same file, the least any program
# reading it costs. Timed by hyperfine without a shell in between, medians of RUNS runs.
# Usage: bench/switched_off.sh   (BUILD_DIR=build RUNS=11 ITEMS=100000)
source "$(dirname "$0")/common.sh"
runs=${RUNS:-11}
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
bench_work switched-off
items=${ITEMS:-100000}
copy_items_script "$items" "$work/big.tln"
sed 's/^Copy /;Copy /' "$work/big.tln" >"$work/off.tln"
header "cat"
row "-execute of $items switched-off items" \
  "$(median_direct "${headless[@]}" HOME="$work" "$tasklane" -execute "$work/off.tln")" \
  "$(median_direct cat "$work/off.tln")"
echo "peak memory of that run: $(peak_kilobytes "${headless[@]}" HOME="$work" "$tasklane" -execute "$work/off.tln") KB"
