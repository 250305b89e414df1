#!/usr/bin/env bash
# The editor's start with an empty batch, from the command to its window shown, against a minimal
# Qt Widgets program with a table view (tasklane_minimalwindow): what a user waits for when the
# editor is opened, against the least any Qt Widgets program of this kind makes them wait.
# "Shown" is the same on both sides: the watcher module tasklane_shownexit, loaded into each with
# LD_PRELOAD, ends the process once its first window was painted and handed to the X server. The
# editor starts as a user's would after the first run: no splash, no reminder.
# Medians of RUNS runs of each, timed by hyperfine (-N) in alternating blocks on one X server (the
# one of DISPLAY, or an Xvfb of its own); ratio = tasklane / minimal window. An Xvfb of its own
# runs with -noreset: a desktop's server always has clients (the window manager, a panel), but
# an Xvfb with none resets whenever its last client leaves and compiles its keymap again for the
# next one, a cost no desktop user pays, and one paid twice by a program that looks whether the
# display answers before its toolkit connects. A second row gives the processor time (user +
# system, the process and its children) of runs in turns: what the start costs, which the load of
# a busy machine disturbs far less than the wall time. The machine's load is printed first.
# Usage: [BUILD_DIR=build] [RUNS=30] bench/editor_start.sh
source "$(dirname "$0")/common.sh"
if [[ -z ${DISPLAY:-} ]]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" "$0" "$@"
fi
runs=${RUNS:-30}
bench_work editor-start
# The program and its windows module in a folder of their own, with the settings file beside them.
cp "$tasklane" "$build_dir/bin/libtasklane-windows.so" "$work/"
printf '[Options]\r\nFirstRun=0\r\nShowSplash=0\r\nDonationDoNotBother=1\r\n' >"$work/Tasklane.ini"
watcher=$build_dir/bin/libtasklane_shownexit.so
minimal=$build_dir/bin/tasklane_minimalwindow

run_env=(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$work" XDG_CONFIG_HOME="$work/config"
  XDG_RUNTIME_DIR="$work" LD_PRELOAD="$watcher")

# cpu_seconds <command...>: the processor time in seconds of one run of the command.
cpu_seconds() {
  # Counted from just before the run: python3 may be a wrapper whose own children count too.
  python3 -c 'import resource, subprocess, sys
def spent():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime
before = spent()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(spent() - before)' "${run_env[@]}" "$@"
}

# block_times <command...>: the wall times in seconds of one block of runs, one a line.
block_times() {
  local json
  json=$(mktemp)
  "${run_env[@]}" hyperfine -N --style none -w 2 -r 5 --export-json "$json" "$(printf '%q ' "$@")" >/dev/null
  python3 -c 'import json,sys; print("\n".join(map(str, json.load(open(sys.argv[1]))["results"][0]["times"])))' "$json"
  rm -f "$json"
}

echo "load: $(uptime)"
for ((done_runs = 0; done_runs < runs; done_runs += 5)); do
  block_times "$work/tasklane" >>"$work/tasklane.txt"
  block_times "$minimal" >>"$work/minimal.txt"
done
for ((done_runs = 0; done_runs < runs; done_runs++)); do
  cpu_seconds "$work/tasklane" >>"$work/tasklane-cpu.txt"
  cpu_seconds "$minimal" >>"$work/minimal-cpu.txt"
done
header "minimal Qt"
row "editor, empty batch, start to window shown" "$(median <"$work/tasklane.txt")" \
  "$(median <"$work/minimal.txt")"
row "editor, empty batch, start to shown, CPU" "$(median <"$work/tasklane-cpu.txt")" \
  "$(median <"$work/minimal-cpu.txt")"
