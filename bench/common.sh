# Shared by the benchmark scripts: build folder, program paths and a median timer.
set -euo pipefail
bench_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# hyperfine, /usr/bin/time and bc, when missing.
source "$bench_root/scripts/packages.sh"
install_packages bench
build_dir=${BUILD_DIR:-$bench_root/build}
tasklane=$build_dir/bin/tasklane
runs=${RUNS:-5}
headless=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)

# median_seconds <command...>: runs the command $runs times and prints the median wall time.
median_seconds() {
  local times=()
  for ((i = 0; i < runs; i++)); do
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# row <label> <tasklane seconds> <other seconds>: one line of the result table.
row() {
  printf '%-44s %10.4f s %10.4f s %8.2f\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)"
}

header() {
  printf '%-44s %12s %12s %8s\n' "benchmark" "tasklane" "$1" "ratio"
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

# median_direct <command...>: the median wall time of the command run directly, without a shell
# in between (hyperfine -N), over $runs runs after two warm-up runs.
median_direct() {
  local json
  json=$(mktemp)
  hyperfine -N -w 2 -r "$runs" --export-json "$json" "$(printf '%q ' "$@")" >/dev/null 2>&1
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$json"
  rm -f "$json"
}

# peak_kilobytes <command...>: the largest resident size the command reached.
peak_kilobytes() {
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1
}
