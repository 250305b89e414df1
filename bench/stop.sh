#!/usr/bin/env bash
# Stop latency of a headless run: Ctrl+C (SIGINT) sent while an item works, timed to the moment
# the program has ended. Items: (a) a masked copy of 3,000 files of 200 KB, (b) the copy of one
# 2 GiB file, (c) DelTree of 10,000 files, (d) a masked Delete of 10,000 files. The data are made
# again before each run, outside the timing; the signal goes out once the item is under way
# (files appear in the target, or files go from the source). Figures are medians of RUNS runs.
# Usage: bench/stop.sh   (BUILD_DIR=build RUNS=5 WORK_DIR=<folder on the disk to measure>)
source "$(dirname "$0")/common.sh"
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/tasklane-stop-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# script <file> <command line> <parameter>: a script of one item.
script() {
  printf 'Tasklane 3.0\r\n%s\r\n\r\n%s\r\n0\r\n\r\n\r\n\r\nNormal\r\n' "$2" "$3" >"$1"
}

prepare_copy() {
  rm -rf "$work/src" "$work/dst"
  mkdir -p "$work/src" "$work/dst"
  head -c 204800 /dev/urandom >"$work/one"
  for ((i = 0; i < 3000; i++)); do cp "$work/one" "$work/src/f$i"; done
}
prepare_big() {
  rm -rf "$work/dst" "$work/big"
  mkdir -p "$work/dst"
  [[ -f $work/big.src ]] || dd if=/dev/zero of="$work/big.src" bs=1M count=2048 status=none
}
prepare_tree() {
  rm -rf "$work/tree"
  for ((d = 0; d < 100; d++)); do
    mkdir -p "$work/tree/d$d"
    for ((i = 0; i < 100; i++)); do : >"$work/tree/d$d/f$i"; done
  done
}
prepare_masked() {
  rm -rf "$work/del"
  mkdir -p "$work/del"
  (cd "$work/del" && for ((i = 0; i < 10000; i++)); do : >"f$i.dat"; done)
}

# latency <watch> <threshold> <script>: starts the run (Ctrl+C is not ignored in it, as it would
# be in a background job of this script), waits until the number of entries in <watch> crosses
# <threshold>, sends SIGINT and prints the milliseconds until the program has ended.
latency() {
  python3 - "$tasklane" "$3" "$1" "$2" <<'PY'
import os, signal, subprocess, sys, time
program, script, watch, threshold = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
child = subprocess.Popen([program, "-execute", script], env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL))
def count():
    try:
        if os.path.isdir(watch):
            return len(os.listdir(watch))
        return os.path.getsize(watch)
    except OSError:
        return 0
growing = threshold >= 0
if not os.path.exists(watch):
    time.sleep(0.3)  # nothing to watch: a moment after the start
while child.poll() is None and ((count() < threshold) if growing else (count() > -threshold)):
    time.sleep(0.002)
start = time.monotonic()
child.send_signal(signal.SIGINT)
child.wait()
print("%.1f" % ((time.monotonic() - start) * 1000))
PY
}

median_of() {
  local prepare=$1 values=() i
  shift
  for ((i = 0; i < runs; i++)); do
    $prepare
    sync
    values+=("$(latency "$@")")
  done
  printf '%s\n' "${values[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

script "$work/copy.tln" "Copy $work/src/*" "$work/dst/"
script "$work/big.tln" "Copy $work/big.src" "$work/dst/big"
script "$work/tree.tln" "DelTree $work/tree" ""
script "$work/masked.tln" "Delete $work/del/*.dat" ""

printf '%-44s %16s\n' "stop latency, headless (SIGINT)" "median ms"
printf '%-44s %16s\n' "(a) masked copy, 3,000 x 200 KB" "$(median_of prepare_copy "$work/dst" 300 "$work/copy.tln")"
# The 2 GiB copy is written to an unnamed file until complete: the signal goes out a moment after
# the run began.
printf '%-44s %16s\n' "(b) one 2 GiB file" "$(median_of prepare_big "$work/nothing" -1 "$work/big.tln")"
printf '%-44s %16s\n' "(c) DelTree, 10,000 files" "$(median_of prepare_tree "$work/tree" -99 "$work/tree.tln")"
printf '%-44s %16s\n' "(d) masked Delete, 10,000 files" "$(median_of prepare_masked "$work/del" -9000 "$work/masked.tln")"
