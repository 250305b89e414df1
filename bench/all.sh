#!/usr/bin/env bash
# Every benchmark in one table: one line per kind of work, with tasklane's median, the median of
# the reference a user would pick instead (named in each script's header) and the ratio of the
# two, all from one sitting. The machine's load comes first and with each line, as the figures
# of a busy machine are not those of an idle one. Each script's own output (with its details)
# goes to $BENCH_LOG, or is shown when the script fails.
# Usage: bench/all.sh   (BUILD_DIR=build WORK_DIR=<folder on the disk to measure>)
set -euo pipefail
bench=$(cd "$(dirname "$0")" && pwd)
export BUILD_DIR=${BUILD_DIR:-$bench/../build}
log=${BENCH_LOG:-$(mktemp "${TMPDIR:-/tmp}/tasklane-bench-XXXXXX.log")}
BENCH_TABLE=$(mktemp)
export BENCH_TABLE
trap 'rm -f "$BENCH_TABLE"' EXIT

echo "load: $(uptime)"
echo "processors: $(nproc); build: $BUILD_DIR; script output: $log"
printf '%-52s %11s %11s %7s  %-16s %s\n' "work" "tasklane" "reference" "ratio" "reference" "load"

# table_since <line>: the rows the scripts added from that line of the table on.
table_since() {
  tail -n "+$1" "$BENCH_TABLE" | awk -F '\t' '{
    printf "%-52s %9.4f s %9.4f s %7.2f  %-16s %s\n", $1, $2, $3, $2 / $3, $4, $5 }'
}

# part <script> [n/a labels...]: runs one script and prints its rows; the labels stand as "n/a"
# when the script is not there.
part() {
  local script=$bench/$1 from
  shift
  if [[ ! -x $script ]]; then
    for label in "$@"; do
      printf '%-52s %11s %11s %7s\n' "$label" "n/a" "n/a" "n/a"
    done
    return
  fi
  from=$(($(wc -l <"$BENCH_TABLE") + 1))
  output=$(mktemp)
  echo "==== $(basename "$script") ($(cut -d' ' -f1-3 /proc/loadavg))" >>"$log"
  if ! "$script" >"$output" 2>&1; then
    printf '%-52s %s\n' "$(basename "$script")" "failed: see $log"
  fi
  cat "$output" >>"$log"
  if [[ $(wc -l <"$BENCH_TABLE") -ge $from ]]; then
    table_since "$from"
  else
    sed 's/^/    /' "$output" # a script with a table of its own
  fi
  rm -f "$output"
}

part copy.sh
part delete.sh
part headless_start.sh
part switched_off.sh
part editor_start.sh "editor, empty batch, start to window shown" \
  "editor, empty batch, start to shown, CPU"
part editor.sh "editor edits on 100,000 rows"
part kill.sh
part run_items.sh
part settings_save.sh
part makedir_batch.sh
echo "load at the end: $(uptime)"
