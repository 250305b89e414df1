#!/usr/bin/env bash
# Execute mode's start without a display: a script of one "MakeDir" of a folder that exists (the
# run does nothing but start, read the script and end), against /bin/true, the least any program
# costs to start. Timed by hyperfine without a shell in between, medians of RUNS runs.
# Usage: bench/headless_start.sh   (BUILD_DIR=build RUNS=51)
source "$(dirname "$0")/common.sh"
runs=${RUNS:-51}
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
bench_work start
item_script MakeDir "$work" >"$work/start.tln"
header "/bin/true"
row "headless start-up, MakeDir of existing folder" \
  "$(median_direct "${headless[@]}" HOME="$work" "$tasklane" -execute "$work/start.tln")" \
  "$(median_direct "${headless[@]}" HOME="$work" /bin/true)"
