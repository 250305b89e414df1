#!/usr/bin/env bash
# "DelTree" and a masked "Delete" in execute mode against rm: a tree of 10,000 files of 4 KiB in
# 100 folders removed against `rm -rf`, and the 10,000 "*.dat" files of one folder that also
# holds 1,000 other files deleted against `rm` of the same mask as a shell expands it. The files
# are made again and the disk is synced before each run, outside the timing; every figure is the
# median of RUNS runs, the two programs taking turns.
# Usage: bench/delete.sh   (BUILD_DIR=build RUNS=7 WORK_DIR=<folder on the disk to measure>)
source "$(dirname "$0")/common.sh"
runs=${RUNS:-7}
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
bench_work delete

# (1) a tree: made once, copied back before each run
make_tree "$work/tree"
item_script DelTree "$work/gone" >"$work/deltree.tln"
read -r tree_tasklane tree_rm < <(compare_turns "rm -rf '$work/gone'; cp -r '$work/tree' '$work/gone'; sync" \
  "$work/deltree.tln" rm -rf "$work/gone")
cp -r "$work/tree" "$work/gone"
run_tasklane "$work/deltree.tln" >/dev/null
[[ ! -e $work/gone ]] || { echo "DelTree left the tree" >&2; exit 1; }

# (2) a mask in one folder
mkdir "$work/flat"
for ((f = 0; f < 10000; f++)); do
  : >"$work/flat/f$f.dat"
done
for ((f = 0; f < 1000; f++)); do
  : >"$work/flat/keep$f.txt"
done
item_script Delete "$work/masked/*.dat" >"$work/delete.tln"
read -r mask_tasklane mask_rm < <(compare_turns "rm -rf '$work/masked'; cp -r '$work/flat' '$work/masked'; sync" \
  "$work/delete.tln" sh -c 'rm -f -- "$1"/*.dat' sh "$work/masked")
rm -rf "$work/masked"
cp -r "$work/flat" "$work/masked"
run_tasklane "$work/delete.tln" >/dev/null
[[ $(ls "$work/masked" | wc -l) == 1000 && -z $(ls "$work/masked" | grep -v '\.txt$') ]] ||
  { echo "Delete left the wrong files" >&2; exit 1; }

header rm
row "DelTree, 10,000 files in 100 folders" "$tree_tasklane" "$tree_rm"
row "Delete *.dat, 10,000 of 11,000 files" "$mask_tasklane" "$mask_rm"
