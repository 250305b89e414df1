#!/usr/bin/env bash
# The smallest headless run: a script of one "MakeDir" of a folder that already exists, run with
# -execute and no display, against /bin/true, the least any command costs. This is what every
# script started from cron, a log-in or a file manager pays before its first item.
# Medians of RUNS runs of each, timed by hyperfine (-N: no shell) in alternating blocks, so that
# load from elsewhere falls on both alike; ratio = tasklane / true. The machine's load is printed
# first.
# Usage: [BUILD_DIR=build] [RUNS=60] bench/startup.sh
source "$(dirname "$0")/common.sh"
runs=${RUNS:-60}
bench_work startup
# A copy of its own, so that its settings file is written beside it and not in the build folder.
cp "$tasklane" "$work/tasklane"
mkdir "$work/exists"
item_script MakeDir "$work/exists" >"$work/one.tln"

# block_times <command...>: the wall times in seconds of one block of runs, one a line.
block_times() {
  local json
  json=$(mktemp)
  "${headless[@]}" HOME="$work" XDG_CONFIG_HOME="$work/config" \
    hyperfine -N --style none -w 3 -r 10 --export-json "$json" "$(printf '%q ' "$@")" >/dev/null
  python3 -c 'import json,sys; print("\n".join(map(str, json.load(open(sys.argv[1]))["results"][0]["times"])))' "$json"
  rm -f "$json"
}

echo "load: $(uptime)"
for ((done_runs = 0; done_runs < runs; done_runs += 10)); do
  block_times "$work/tasklane" -execute "$work/one.tln" >>"$work/tasklane.txt"
  block_times /bin/true >>"$work/true.txt"
done
header "true"
row "headless start-up, one MakeDir (existing)" "$(median <"$work/tasklane.txt")" \
  "$(median <"$work/true.txt")"
