# Shared by the benchmark scripts: build folder, program paths, timers, scripts of one item and
# the result table.
set -euo pipefail
bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# hyperfine and /usr/bin/time (and bc for the editor's ratios), when missing.
source "$bench_root/scripts/packages.sh"
install_packages bench
build_dir=${BUILD_DIR:-$bench_root/build}
tasklane=$build_dir/bin/tasklane
runs=${RUNS:-5}
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
# The timer; a benchmark may run it through a wrapper of its own.
hyperfine=(hyperfine)

# hyperfine_median <warm-up runs> <command...>: the median wall time of the command run
# directly, without a shell in between (hyperfine -N), over $runs runs.
hyperfine_median() {
  local warmup=$1
  shift
  hyperfine_json -N -w "$warmup" "$(printf '%q ' "$@")"
}

# hyperfine_json <hyperfine options and command>: hyperfine over $runs runs; prints the median.
# Its warnings (outliers on a busy machine) show only when it fails.
hyperfine_json() {
  local json log
  json=$(mktemp)
  log=$(mktemp)
  if ! "${hyperfine[@]}" --style none -r "$runs" --export-json "$json" "$@" >/dev/null 2>"$log"; then
    cat "$log" >&2
    rm -f "$json" "$log"
    return 1
  fi
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$json"
  rm -f "$json" "$log"
}

# median_seconds <command...>: the median wall time of the command over $runs runs.
median_seconds() { hyperfine_median 0 "$@"; }

# median_direct <command...>: the same after two warm-up runs.
median_direct() { hyperfine_median 2 "$@"; }

# row <label> <tasklane seconds> <other seconds>: one line of the result table. When BENCH_TABLE
# names a file (bench/all.sh), the line is also added there with its reference and the load.
row() {
  extra_row "$@"
  if [[ -n ${BENCH_TABLE:-} ]]; then
    printf '%s\t%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "$reference" \
      "$(cut -d' ' -f1 /proc/loadavg)" >>"$BENCH_TABLE"
  fi
}

# extra_row <label> <tasklane seconds> <other seconds>: a line of this script's table only (a
# detail of a row, such as a figure net of the start-up).
extra_row() {
  awk -v l="$1" -v a="$2" -v b="$3" 'BEGIN { printf "%-44s %10.4f s %10.4f s %8.2f\n", l, a, b, a / b }'
}

# header <reference>: the head of the table; the reference is what the other column ran.
reference=
header() {
  reference=$1
  printf '%-44s %12s %12s %8s   (%s)\n' "benchmark (median of $runs)" "tasklane" "$1" "ratio" \
    "load $(cut -d' ' -f1-3 /proc/loadavg)"
}

# copy_items_script <count> <file>: a script of <count> "Copy" items, the large batch that the
# loading, saving and editor benchmarks share.
copy_items_script() {
  awk -v n="$1" 'BEGIN {
    printf "Tasklane 3.0\r\n"
    for (i = 0; i < n; i++)
      printf "Copy /data/source/file%06d.txt\r\n/work\r\n/backup/target%06d\r\n0\r\n\r\n\r\nX\r\nNormal\r\n", i, i
  }' >"$2"
}

# peak_kilobytes <command...>: the largest resident size the command reached.
peak_kilobytes() {
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}

# bench_work <name>: a fresh folder $work for the benchmark's files, on the disk WORK_DIR names
# when set, removed when the script ends.
bench_work() {
  work=$(mktemp -d "${WORK_DIR:-${TMPDIR:-/tmp}}/tasklane-$1-bench.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

# item_script <command> <filename> [parameter]: a script of one item, on standard output.
item_script() {
  printf 'Tasklane 3.0\r\n%s %s\r\n\r\n%s\r\n0\r\n\r\n\r\n\r\nNormal\r\n' "$1" "$2" "${3:-}"
}

# make_tree <folder>: 10,000 files of 4 KiB of random bytes in 100 subfolders, made by one
# process (10,000 processes take minutes on a busy machine).
make_tree() {
  python3 - "$1" <<'PY'
import os, sys
root = sys.argv[1]
os.mkdir(root)
for d in range(100):
    os.mkdir(f"{root}/d{d}")
    for f in range(100):
        with open(f"{root}/d{d}/f{f}", "wb") as out:
            out.write(os.urandom(4096))
PY
}

# run_tasklane <script>: execute mode, headless, with $work as its home.
run_tasklane() { "${headless[@]}" HOME="$work" "$tasklane" -execute "$1"; }

# seconds_after <prepare> <command...>: runs the shell text prepare, then prints the wall time
# of the command in seconds (for runs long enough that the shell's clock does).
seconds_after() {
  local prepare=$1 start end
  shift
  eval "$prepare"
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
}

median() { sort -g | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }'; }

# compare_turns <prepare> <tasklane script> <other command...>: times run_tasklane on the script
# and the other command, $runs times each after prepare, in turns, so that load from elsewhere
# falls on both alike; prints the two medians.
compare_turns() {
  local prepare=$1 script=$2 i a=() b=()
  shift 2
  for ((i = 0; i < runs; i++)); do
    a+=("$(seconds_after "$prepare" run_tasklane "$script")")
    b+=("$(seconds_after "$prepare" "$@")")
  done
  echo "$(printf '%s\n' "${a[@]}" | median) $(printf '%s\n' "${b[@]}" | median)"
}
