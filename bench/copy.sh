#!/usr/bin/env bash
# "Copy" items in execute mode against cp: one 512 MiB file, a tree of 10,000 files of 4 KiB in
# 100 folders and /usr/include, both copied with the mask "*" against cp -r. Targets are removed
# and the disk is synced before each run, outside the timing; every figure is the median of RUNS
# runs, the two programs taking turns. A run of an empty script is timed too (by hyperfine, as
# it is short): execute mode's fixed cost (start-up and shutdown), which the "net" ratios leave
# out.
# Usage: bench/copy.sh   (BUILD_DIR=build RUNS=7 WORK_DIR=<folder on the disk to measure>)
source "$(dirname "$0")/common.sh"
runs=${RUNS:-7}
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
bench_work copy

# (1) one big file
head -c $((512 << 20)) /dev/urandom >"$work/big"
item_script Copy "$work/big" "$work/big.copy" >"$work/big.tln"
read -r big_tasklane big_cp < <(compare_turns "rm -f '$work/big.copy'; sync" "$work/big.tln" \
  cp "$work/big" "$work/big.copy")
rm -f "$work/big.copy"
run_tasklane "$work/big.tln" >/dev/null
cmp -s "$work/big" "$work/big.copy" || { echo "big file copied wrong" >&2; exit 1; }

# (2) many small files
make_tree "$work/tree"
item_script Copy "$work/tree/*" "$work/out/" >"$work/tree.tln"
read -r tree_tasklane tree_cp < <(compare_turns "rm -rf '$work/out'; sync" "$work/tree.tln" \
  cp -r "$work/tree" "$work/out")
rm -rf "$work/out"
run_tasklane "$work/tree.tln" >/dev/null
diff -r "$work/tree" "$work/out" >/dev/null || { echo "tree copied wrong" >&2; exit 1; }

# (3) a real tree: /usr/include (links to folders are not walked, so the trees are compared by
# one file only)
item_script Copy "/usr/include/*" "$work/inc/" >"$work/inc.tln"
read -r inc_tasklane inc_cp < <(compare_turns "rm -rf '$work/inc'; sync" "$work/inc.tln" \
  cp -r /usr/include "$work/inc")
rm -rf "$work/inc"
run_tasklane "$work/inc.tln" >/dev/null
cmp -s /usr/include/stdio.h "$work/inc/stdio.h" || { echo "/usr/include copied wrong" >&2; exit 1; }
rm -rf "$work/inc"

printf 'Tasklane 3.0\r\n' >"$work/empty.tln"
fixed=$(median_seconds "${headless[@]}" HOME="$work" "$tasklane" -execute "$work/empty.tln")
net() { awk -v a="$1" -v b="$fixed" 'BEGIN { printf "%.6f", a - b }'; }

header cp
row "one 512 MiB file" "$big_tasklane" "$big_cp"
row "  net of execute mode's fixed cost" "$(net "$big_tasklane")" "$big_cp"
row "10,000 files of 4 KiB, mask * / cp -r" "$tree_tasklane" "$tree_cp"
row "  net of execute mode's fixed cost" "$(net "$tree_tasklane")" "$tree_cp"
row "/usr/include, mask * / cp -r" "$inc_tasklane" "$inc_cp"
awk -v f="$fixed" 'BEGIN { printf "%-44s %10.4f s\n", "fixed cost (empty script)", f }'
