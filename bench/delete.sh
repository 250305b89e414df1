#!/usr/bin/env bash
# "DelTree" and a masked "Delete" in execute mode against rm: a tree of 10,000 files of 4 KiB in
# 100 folders removed against `rm -rf`, and the 10,000 "*.dat" files of one folder that also
# holds 1,000 other files deleted against `rm` of the same mask as a shell expands it. The files
# are made again and the disk is synced before each run, outside the timing; every figure is the
# median of RUNS runs, the two programs taking turns.
# Usage: bench/delete.sh   (BUILD_DIR=build RUNS=7 WORK_DIR=<folder on the disk to measure>)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tasklane=${BUILD_DIR:-$root/build}/bin/tasklane
runs=${RUNS:-7}
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/tasklane-delete-bench.XXXXXX")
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

# compare <prepare> <tasklane script> <other command...>: runs both in turns, so that load from
# elsewhere falls on both alike; prints the two medians.
compare() {
  local prepare=$1 script=$2 i a=() b=()
  shift 2
  for ((i = 0; i < runs; i++)); do
    a+=("$(seconds "$prepare" run_tasklane "$script")")
    b+=("$(seconds "$prepare" "$@")")
  done
  echo "$(printf '%s\n' "${a[@]}" | median) $(printf '%s\n' "${b[@]}" | median)"
}

row() {
  awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-40s %10.3f s %10.3f s %8.2f\n", l, a, b, a / b }'
}

# One item as a script: command and its file name.
script() {
  printf 'Tasklane 3.0\r\n%s %s\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n' "$1" "$2"
}

run_tasklane() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" "$tasklane" -execute "$1"; }

# (1) a tree: made once, copied back before each run
mkdir "$work/tree"
for ((d = 0; d < 100; d++)); do
  mkdir "$work/tree/d$d"
  for ((f = 0; f < 100; f++)); do
    head -c 4096 /dev/urandom >"$work/tree/d$d/f$f"
  done
done
script DelTree "$work/gone" >"$work/deltree.tln"
read -r tree_tasklane tree_rm < <(compare "rm -rf '$work/gone'; cp -r '$work/tree' '$work/gone'; sync" \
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
script Delete "$work/masked/*.dat" >"$work/delete.tln"
read -r mask_tasklane mask_rm < <(compare "rm -rf '$work/masked'; cp -r '$work/flat' '$work/masked'; sync" \
  "$work/delete.tln" sh -c 'rm -f -- "$1"/*.dat' sh "$work/masked")
rm -rf "$work/masked"
cp -r "$work/flat" "$work/masked"
run_tasklane "$work/delete.tln" >/dev/null
[[ $(ls "$work/masked" | wc -l) == 1000 && -z $(ls "$work/masked" | grep -v '\.txt$') ]] ||
  { echo "Delete left the wrong files" >&2; exit 1; }

printf '%-40s %12s %12s %8s\n' "benchmark (median of $runs)" "tasklane" "rm" "ratio"
row "DelTree, 10,000 files in 100 folders" "$tree_tasklane" "$tree_rm"
row "Delete *.dat, 10,000 of 11,000 files" "$mask_tasklane" "$mask_rm"
