#!/usr/bin/env bash
# Help > Run history with 1,000 runs recorded: from the menu command to the window shown with its
# list and painted, on an X server (the one of DISPLAY, or an Xvfb of its own). Two histories: runs
# of 20 status lines (about 1.3 MB), and runs of 150 lines that fill the file close to the size
# where its oldest runs go (9 of 10 MiB). Medians of RUNS processes for the first opening, and of the
# openings after it in each; beside them the processor time of the first opening (on a busy
# machine the wall time also counts other processes' turns) and the file's reading and indexing
# alone. The target is under 0.5 s. The machine's load is printed first.
# Usage: [BUILD_DIR=build] [RUNS=5] bench/history_window.sh
source "$(dirname "$0")/common.sh"
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
fi
bench_work history-window
bench=$build_dir/bin/tasklane_historybench

# median <file> <name>: the median of the value after `name` over the runs.
median() {
  awk -v key="$2" '{for (i = 1; i < NF; i++) if ($i == key) print $(i + 1)}' "$1" | sort -g |
    awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'
}

echo "load: $(uptime)"
printf '%-36s %10s %10s %10s %10s %8s\n' "1,000 runs, medians of $runs processes" "open ms" "cpu ms" \
  "reopen ms" "read ms" "MB"
for lines in 20 150; do
  out=$work/lines$lines.txt
  for ((i = 0; i < runs; i++)); do
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/config" \
      XDG_STATE_HOME="$work/state" XDG_RUNTIME_DIR="$work" "$bench" 1000 "$lines" 5 >>"$out"
  done
  printf '%-36s %10.1f %10.1f %10.1f %10.1f %8.1f\n' "$lines status lines a run" \
    "$(median "$out" open)" "$(median "$out" open_cpu)" "$(median "$out" reopen)" \
    "$(median "$out" parse)" "$(echo "$(median "$out" bytes) / 1048576" | bc -l)"
done
