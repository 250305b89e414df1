#!/usr/bin/env bash
# 1,000 "Run" items with Wait on a trivial program in execute mode (headless), against a shell
# script that runs the same program as many times. Medians of RUNS runs; ratio = tasklane / sh.
# Usage: [BUILD_DIR=build] [RUNS=5] [ITEMS=1000] bench/run_items.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tasklane=${BUILD_DIR:-$root/build}/bin/tasklane
runs=${RUNS:-5}
items=${ITEMS:-1000}
program=$(type -P true) # the program file, not the shell builtin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

awk -v n="$items" -v p="$program" 'BEGIN {
  printf "Tasklane 3.0\r\n"
  for (i = 0; i < n; i++) printf "%s\r\n\r\n\r\n0\r\n\r\n\r\nX\r\nNormal\r\n", p
}' >"$work/run.tln"
awk -v n="$items" -v p="$program" 'BEGIN {
  print "#!/bin/sh"
  for (i = 0; i < n; i++) print p
}' >"$work/run.sh"
chmod +x "$work/run.sh"

# median <command...>: median wall time in seconds of $runs runs.
median() {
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

export XDG_CONFIG_HOME=$work/config
t=$(median env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$tasklane" -execute "$work/run.tln")
s=$(median "$work/run.sh")
printf '%-44s %12s %12s %8s\n' "benchmark" "tasklane" "sh" "ratio"
printf '%-44s %10.4f s %10.4f s %8.2f\n' "$items Run items with Wait ($program)" "$t" "$s" \
  "$(echo "$t / $s" | bc -l)"
