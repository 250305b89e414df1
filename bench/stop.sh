#!/usr/bin/env bash
# Stop latency, from the stop to the run's return, for (a) a masked copy of 3,000 files of
# 200 KB, (b) the copy of one 2 GiB file, (c) DelTree of 10,000 files, (d) a masked Delete of
# 10,000 files; the data are made again before each run, outside the timing, and the stop comes
# once the item is under way (files appear in the target, or files go from the source). Figures
# are medians of RUNS runs.
# - Headless: Ctrl+C (SIGINT) to `tasklane -execute`; the run has returned when the program has
#   ended (execute mode ends as the run returns).
# - In the window: the editor on Xvfb with openbox, the script opened with -edit, the run started
#   with Ctrl+E (xdotool), the progress window's stop button clicked at its place through
#   xdotool's library, timed from the moment the button is let go. The run has
#   returned when the editor's main thread waits in its event loop again, seen in
#   /proc/<pid>/syscall (see bench/stopwindow.py); a run whose item ended before the click is
#   left out of the median.
# Usage: bench/stop.sh   (BUILD_DIR=build RUNS=5 WORK_DIR=<folder on the disk to measure>
#                         WINDOW=0 or HEADLESS=0 to leave out a column; each figure goes to
#                         standard error as it comes)
source "$(dirname "$0")/common.sh"
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/tasklane-stop-bench.XXXXXX")
x_pids=()
cleanup() {
  ((${#x_pids[@]})) && kill "${x_pids[@]}" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# script <file> <command line> <parameter>: a script of one item.
script() {
  printf 'Tasklane 3.0\r\n%s\r\n\r\n%s\r\n0\r\n\r\n\r\n\r\nNormal\r\n' "$2" "$3" >"$1"
}

# Loop counters are local: median_of counts its runs in "i".
prepare_copy() {
  rm -rf "$work/src" "$work/dst"
  mkdir -p "$work/dst"
  if [[ ! -d $work/src.orig ]]; then
    mkdir "$work/src.orig"
    head -c $((3000 * 204800)) /dev/urandom | (cd "$work/src.orig" && split -b 204800 -a 4 -d - f)
  fi
  cp -r "$work/src.orig" "$work/src"
}
prepare_big() {
  rm -rf "$work/dst" "$work/big"
  mkdir -p "$work/dst"
  [[ -f $work/big.src ]] || dd if=/dev/zero of="$work/big.src" bs=1M count=2048 status=none
}
prepare_tree() {
  local d i
  rm -rf "$work/tree"
  for ((d = 0; d < 100; d++)); do
    mkdir -p "$work/tree/d$d"
    for ((i = 0; i < 100; i++)); do : >"$work/tree/d$d/f$i"; done
  done
}
prepare_masked() {
  local i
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

# median_of <prepare> <measure> <arguments...>: the median of the measure's figures, each taken
# on data made afresh; figures given as "-" are left out and counted.
median_of() {
  local prepare=$1 measure=$2 values=() value i left=0
  shift 2
  for ((i = 0; i < runs; i++)); do
    $prepare
    sync
    value=$($measure "$@")
    echo "  $measure $prepare: ${value:-failed}" >&2
    if [[ $value == - ]]; then
      left=$((left + 1))
    else
      values+=("$value")
    fi
  done
  if ((${#values[@]} == 0)); then
    echo "n/a ($left left out)"
    return
  fi
  local median
  median=$(printf '%s\n' "${values[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  ((left == 0)) && echo "$median" || echo "$median ($left left out)"
}

# in_window <watch> <threshold> <script> <finished-check>: one stop by the stop button in the
# editor, in ms ("-" when the item ended first).
in_window() {
  local watch=$1
  [[ $2 -lt 0 && ! -e $watch ]] && watch=-
  DISPLAY=$display HOME=$work/home XDG_CONFIG_HOME=$work/home/config \
    python3 "$bench_root/bench/stopwindow.py" "$work/program/tasklane" "$3" "$watch" "$2" "$4"
}

# start_desktop: Xvfb on a free display and openbox on it, for the window measurements; a program
# folder of its own, so the editor's settings file is private and asks nothing at start.
start_desktop() {
  local fifo=$work/displayfd
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  x_pids+=($!)
  display=:$(head -n1 <"$fifo")
  DISPLAY=$display openbox >/dev/null 2>&1 &
  x_pids+=($!)
  sleep 1
  mkdir -p "$work/program" "$work/home/config"
  cp -r "$build_dir/bin/." "$work/program/"
  printf '[Options]\r\nFirstRun=0\r\nShowSplash=0\r\nDonationDoNotBother=1\r\n' \
    >"$work/program/Tasklane.ini"
}

script "$work/copy.tln" "Copy $work/src/*" "$work/dst/"
script "$work/big.tln" "Copy $work/big.src" "$work/dst/big"
script "$work/tree.tln" "DelTree $work/tree" ""
script "$work/masked.tln" "Delete $work/del/*.dat" ""

# The checks that an item ran to its end before the stop came.
copy_done="(( \$(ls -U '$work/dst' | wc -l) >= 3000 ))"
big_done="[[ -f '$work/dst/big' ]]"
tree_done="[[ ! -e '$work/tree' ]]"
masked_done="[[ -z \$(ls -U '$work/del') ]]"

# The 2 GiB copy is written to an unnamed file until complete: the stop comes a moment after the
# run began.
headless_column=(- - - -) window_column=(- - - -)
if [[ ${HEADLESS:-1} != 0 ]]; then
  headless_column=()
  headless_column+=("$(median_of prepare_copy latency "$work/dst" 300 "$work/copy.tln")")
  headless_column+=("$(median_of prepare_big latency "$work/nothing" -1 "$work/big.tln")")
  headless_column+=("$(median_of prepare_tree latency "$work/tree" -99 "$work/tree.tln")")
  headless_column+=("$(median_of prepare_masked latency "$work/del" -9000 "$work/masked.tln")")
fi
if [[ ${WINDOW:-1} != 0 ]]; then
  start_desktop
  window_column=()
  window_column+=("$(median_of prepare_copy in_window "$work/dst" 300 "$work/copy.tln" "$copy_done")")
  window_column+=("$(median_of prepare_big in_window "$work/nothing" -1 "$work/big.tln" "$big_done")")
  window_column+=("$(median_of prepare_tree in_window "$work/tree" -99 "$work/tree.tln" "$tree_done")")
  window_column+=("$(median_of prepare_masked in_window "$work/del" -9000 "$work/masked.tln" "$masked_done")")
fi

labels=("(a) masked copy, 3,000 x 200 KB" "(b) one 2 GiB file" "(c) DelTree, 10,000 files"
  "(d) masked Delete, 10,000 files")
printf '%-36s %22s %26s\n' "stop latency, median ms of $runs" "headless (SIGINT)" "window (stop button)"
for i in 0 1 2 3; do
  printf '%-36s %22s %26s\n' "${labels[i]}" "${headless_column[i]}" "${window_column[i]}"
done
