#!/usr/bin/env bash
# A batch of 10,000 "MakeDir" items in execute mode (100 parents, each made by its first item),
# against one `xargs mkdir -p` over the same 10,000 paths: what a user would type to make many
# folders at once, one process making them all, as the batch does. Only the making is timed: the
# trees of the previous run are removed and the disk synced before each run, and the two take
# turns. Medians of RUNS runs.
# Usage: bench/makedir_batch.sh   (BUILD_DIR=build RUNS=7 ITEMS=10000)
source "$(dirname "$0")/common.sh"
runs=${RUNS:-7}
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
bench_work makedir
items=${ITEMS:-10000}
awk -v n="$items" -v w="$work" 'BEGIN {
  printf "Tasklane 3.0\r\n"
  for (i = 0; i < n; i++)
    printf "MakeDir %s/t/d%03d/e%05d\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n", w, i % 100, i
}' >"$work/dirs.tln"
awk -v n="$items" -v w="$work" 'BEGIN {
  for (i = 0; i < n; i++) printf "%s/s/d%03d/e%05d\n", w, i % 100, i
}' >"$work/dirs.txt"
read -r made_tasklane made_xargs < <(compare_turns "rm -rf '$work/t' '$work/s'; sync" \
  "$work/dirs.tln" xargs -a "$work/dirs.txt" mkdir -p)
run_tasklane "$work/dirs.tln" >/dev/null
[[ $(find "$work/t" -mindepth 2 -type d | wc -l) == "$items" ]] ||
  { echo "the batch made the wrong folders" >&2; exit 1; }
header "xargs mkdir -p"
row "$items MakeDir items (execute mode)" "$made_tasklane" "$made_xargs"
