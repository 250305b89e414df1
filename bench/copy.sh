#!/usr/bin/env bash
# "Copy" items in execute mode against cp, the tool a user copies with by hand:
# - a tree of 10,000 files of 4 KiB in 100 folders and /usr/include, copied with the mask "*"
#   into a new folder, against cp -r;
# - the same trees copied again onto their earlier copy, every file replaced (a backup batch
#   run a second time), against cp -rT onto the same copy: it rewrites each file in place. Here
#   /usr/include is copied first without its links, so that both sides replace the same files;
# - one 512 MiB file, against cp.
# Targets are removed (or left as the earlier copy) and the disk is synced before each run,
# outside the timing; every figure is the median of RUNS runs, the two programs taking turns. A
# run of an empty script is timed too (by hyperfine, as it is short): execute mode's fixed cost
# (start-up and shutdown), which the "net" lines leave out.
# Usage: bench/copy.sh   (BUILD_DIR=build RUNS=7 WORK_DIR=<folder on the disk to measure>)
source "$(dirname "$0")/common.sh"
runs=${RUNS:-7}
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
bench_work copy

printf 'Tasklane 3.0\r\n' >"$work/empty.tln"
fixed=$(median_seconds "${headless[@]}" HOME="$work" "$tasklane" -execute "$work/empty.tln")
net() { awk -v a="$1" -v b="$fixed" 'BEGIN { printf "%.6f", a - b }'; }

header cp

# (1) many small files into a new folder
make_tree "$work/tree"
item_script Copy "$work/tree/*" "$work/out/" >"$work/tree.tln"
read -r tree_tasklane tree_cp < <(compare_turns "rm -rf '$work/out'; sync" "$work/tree.tln" \
  cp -r "$work/tree" "$work/out")
rm -rf "$work/out"
run_tasklane "$work/tree.tln" >/dev/null
diff -r "$work/tree" "$work/out" >/dev/null || { echo "tree copied wrong" >&2; exit 1; }
row "10,000 files of 4 KiB, mask * / cp -r" "$tree_tasklane" "$tree_cp"
extra_row "  net of execute mode's fixed cost" "$(net "$tree_tasklane")" "$tree_cp"

# (2) a real tree: /usr/include (links to folders are not walked, so the trees are compared by
# one file only)
item_script Copy "/usr/include/*" "$work/inc/" >"$work/inc.tln"
read -r inc_tasklane inc_cp < <(compare_turns "rm -rf '$work/inc'; sync" "$work/inc.tln" \
  cp -r /usr/include "$work/inc")
rm -rf "$work/inc"
run_tasklane "$work/inc.tln" >/dev/null
cmp -s /usr/include/stdio.h "$work/inc/stdio.h" || { echo "/usr/include copied wrong" >&2; exit 1; }
rm -rf "$work/inc"
row "/usr/include, mask * / cp -r" "$inc_tasklane" "$inc_cp"

# (3) the tree again onto its copy in $work/out
for ((f = 0; f < 100; f += 7)); do
  head -c 4096 /dev/urandom >"$work/tree/d$f/f$f" # some files changed since the first copy
done
read -r again_tasklane again_cp < <(compare_turns "sync" "$work/tree.tln" \
  cp -rT "$work/tree" "$work/out")
run_tasklane "$work/tree.tln" >/dev/null
diff -r "$work/tree" "$work/out" >/dev/null || { echo "tree refreshed wrong" >&2; exit 1; }
row "the same onto its copy / cp -rT" "$again_tasklane" "$again_cp"
extra_row "  net of execute mode's fixed cost" "$(net "$again_tasklane")" "$again_cp"
rm -rf "$work/out"

# (4) /usr/include, without its links, again onto its copy
cp -r /usr/include "$work/incsrc"
find "$work/incsrc" -type l -delete
cp -r "$work/incsrc" "$work/inc"
item_script Copy "$work/incsrc/*" "$work/inc/" >"$work/incagain.tln"
read -r incagain_tasklane incagain_cp < <(compare_turns "sync" "$work/incagain.tln" \
  cp -rT "$work/incsrc" "$work/inc")
run_tasklane "$work/incagain.tln" >/dev/null
diff -r "$work/incsrc" "$work/inc" >/dev/null || { echo "/usr/include refreshed wrong" >&2; exit 1; }
row "/usr/include onto its copy / cp -rT" "$incagain_tasklane" "$incagain_cp"
rm -rf "$work/inc" "$work/incsrc"

# (5) one big file
head -c $((512 << 20)) /dev/urandom >"$work/big"
item_script Copy "$work/big" "$work/big.copy" >"$work/big.tln"
read -r big_tasklane big_cp < <(compare_turns "rm -f '$work/big.copy'; sync" "$work/big.tln" \
  cp "$work/big" "$work/big.copy")
rm -f "$work/big.copy"
run_tasklane "$work/big.tln" >/dev/null
cmp -s "$work/big" "$work/big.copy" || { echo "big file copied wrong" >&2; exit 1; }
row "one 512 MiB file" "$big_tasklane" "$big_cp"
extra_row "  net of execute mode's fixed cost" "$(net "$big_tasklane")" "$big_cp"

awk -v f="$fixed" 'BEGIN { printf "%-44s %10.4f s\n", "fixed cost (empty script)", f }'
