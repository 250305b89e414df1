#!/usr/bin/env bash
# "Copy" items in execute mode against cp: one 512 MiB file, a tree of 10,000 files of 4 KiB in
# 100 folders and /usr/include, both copied with the mask "*" against cp -r. Targets are removed
# and the disk is synced before each run, outside the timing; every figure is the median of RUNS
# runs. A run of an empty script is timed too: execute mode's fixed cost (start-up and shutdown),
# which the "net" ratios leave out.
# Usage: bench/copy.sh   (BUILD_DIR=build RUNS=7 WORK_DIR=<folder on the disk to measure>)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tasklane=${BUILD_DIR:-$root/build}/bin/tasklane
runs=${RUNS:-7}
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/tasklane-copy-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# seconds <prepare> <command...>: runs prepare, then times the command.
seconds() {
  local prepare=$1 start end
  shift
  eval "$prepare"
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() { sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

# compare <prepare> <tasklane script> <cp arguments...>: runs both in turns, so that load from
# elsewhere falls on both alike; prints the two medians.
compare() {
  local prepare=$1 script=$2 i a=() b=()
  shift 2
  for ((i = 0; i < runs; i++)); do
    a+=("$(seconds "$prepare" run_tasklane "$script")")
    b+=("$(seconds "$prepare" cp "$@")")
  done
  echo "$(printf '%s\n' "${a[@]}" | median) $(printf '%s\n' "${b[@]}" | median)"
}

row() {
  awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-40s %10.3f s %10.3f s %8.2f\n", l, a, b, a / b }'
}

# One "Copy" item as a script: source, target.
script() {
  printf 'Tasklane 3.0\r\nCopy %s\r\n\r\n%s\r\n0\r\n\r\n\r\n\r\nNormal\r\n' "$1" "$2"
}

run_tasklane() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" "$tasklane" -execute "$1"; }

# (1) one big file
head -c $((512 << 20)) /dev/urandom >"$work/big"
script "$work/big" "$work/big.copy" >"$work/big.tln"
read -r big_tasklane big_cp < <(compare "rm -f '$work/big.copy'; sync" "$work/big.tln" \
  "$work/big" "$work/big.copy")
rm -f "$work/big.copy"
run_tasklane "$work/big.tln" >/dev/null
cmp -s "$work/big" "$work/big.copy" || { echo "big file copied wrong" >&2; exit 1; }

# (2) many small files
mkdir "$work/tree"
for ((d = 0; d < 100; d++)); do
  mkdir "$work/tree/d$d"
  for ((f = 0; f < 100; f++)); do
    head -c 4096 /dev/urandom >"$work/tree/d$d/f$f"
  done
done
script "$work/tree/*" "$work/out/" >"$work/tree.tln"
read -r tree_tasklane tree_cp < <(compare "rm -rf '$work/out'; sync" "$work/tree.tln" \
  -r "$work/tree" "$work/out")
rm -rf "$work/out"
run_tasklane "$work/tree.tln" >/dev/null
diff -r "$work/tree" "$work/out" >/dev/null || { echo "tree copied wrong" >&2; exit 1; }

# (3) a real tree: /usr/include (links to folders are not walked, so the trees are compared by
# one file only)
script "/usr/include/*" "$work/inc/" >"$work/inc.tln"
read -r inc_tasklane inc_cp < <(compare "rm -rf '$work/inc'; sync" "$work/inc.tln" \
  -r /usr/include "$work/inc")
rm -rf "$work/inc"
run_tasklane "$work/inc.tln" >/dev/null
cmp -s /usr/include/stdio.h "$work/inc/stdio.h" || { echo "/usr/include copied wrong" >&2; exit 1; }
rm -rf "$work/inc"

printf 'Tasklane 3.0\r\n' >"$work/empty.tln"
fixed=$(for ((i = 0; i < runs; i++)); do seconds ":" run_tasklane "$work/empty.tln"; done | median)
net() { awk -v a="$1" -v b="$fixed" 'BEGIN { printf "%.6f", a - b }'; }

printf '%-40s %12s %12s %8s\n' "benchmark (median of $runs)" "tasklane" "cp" "ratio"
row "one 512 MiB file" "$big_tasklane" "$big_cp"
row "  net of execute mode's fixed cost" "$(net "$big_tasklane")" "$big_cp"
row "10,000 files of 4 KiB, mask * / cp -r" "$tree_tasklane" "$tree_cp"
row "  net of execute mode's fixed cost" "$(net "$tree_tasklane")" "$tree_cp"
row "/usr/include, mask * / cp -r" "$inc_tasklane" "$inc_cp"
awk -v f="$fixed" 'BEGIN { printf "%-40s %10.3f s\n", "fixed cost (empty script)", f }'
