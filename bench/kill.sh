#!/usr/bin/env bash
# Looking up and killing processes among several hundred running ones: a "Kill Process" script
# run headless against `pkill -x` with the same names. Every timed run gets fresh targets.
# Medians of RUNS runs, timed by hyperfine; ratio = tasklane / pkill.
# Usage: [BUILD_DIR=build] [RUNS=5] [FILLERS=500] [TARGETS=20] bench/kill.sh
source "$(dirname "$0")/common.sh"
fillers=${FILLERS:-500}
targets=${TARGETS:-20}
sleep_program=$(type -P sleep)
work=$(mktemp -d)
filler_pids=()
# Under set -e a failure here would end the script with it: targets the benchmark killed are gone
# already, and the killed fillers end with 143, so none of these counts.
cleanup() {
  ((${#filler_pids[@]})) && kill "${filler_pids[@]}" 2>/dev/null || true
  [[ -f $work/targets.pids ]] && xargs -r kill -9 <"$work/targets.pids" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME=$work/config

# The processes that are looked through.
for ((i = 0; i < fillers; i++)); do
  "$sleep_program" 3600 &
  filler_pids+=($!)
done

# Targets are copies of sleep under names of their own (at most 15 characters, as pkill -x
# compares the kernel's short name).
names=()
for ((i = 1; i <= targets; i++)); do
  names+=("$(printf 'tlbenchtgt%02d' "$i")")
  cp "$sleep_program" "$work/${names[-1]}"
done

printf '%s\n' "${names[@]}" >"$work/names"

# start_targets <count>, before each timed run (hyperfine's --prepare): fails when a target of
# the run before still lives, then starts <count> fresh ones and returns once each runs under its
# name, so that the timing starts with every target there to be found.
cat >"$work/start_targets" <<'SCRIPT'
#!/usr/bin/env bash
set -u
dir=$(dirname "$0")
mapfile -t names <"$dir/names"
alive() { pgrep -r R,S,D,T -x "$1" >/dev/null; }
for ((i = 0; i < $1; i++)); do
  if alive "${names[i]}"; then echo "a target survived: ${names[i]}" >&2; exit 1; fi
done
[[ ${2:-} == check ]] && exit 0
for ((i = 0; i < $1; i++)); do
  setsid "$dir/${names[i]}" 3600 </dev/null >/dev/null 2>&1 &
  echo $! >>"$dir/targets.pids"
done
for ((i = 0; i < $1; i++)); do
  until alive "${names[i]}"; do sleep 0.005; done
done
SCRIPT
chmod +x "$work/start_targets"

script_for() { # count file
  {
    printf 'Tasklane 3.0\r\n'
    for ((i = 0; i < $1; i++)); do
      printf 'Kill Process %s\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n' "${names[i]}"
    done
  } >"$2"
}

# pkill_all <count>: the shell command a user would run instead.
pkill_all() {
  local i commands=()
  for ((i = 0; i < $1; i++)); do
    commands+=("pkill -x ${names[i]}")
  done
  local IFS=';'
  echo "${commands[*]}"
}

# hyperfine runs as the reaper of the processes it leaves behind (PR_SET_CHILD_SUBREAPER): the
# targets outlive the preparation that started them, and would stay as zombies once killed where
# nothing else reaps them.
cat >"$work/reaping" <<'PY'
#!/usr/bin/env python3
import ctypes, os, sys
ctypes.CDLL(None, use_errno=True).prctl(36, 1, 0, 0, 0)  # PR_SET_CHILD_SUBREAPER
command = os.fork()
if command == 0:
    os.execvp(sys.argv[1], sys.argv[1:])
while True:
    pid, status = os.wait()
    if pid == command:
        sys.exit(os.waitstatus_to_exitcode(status))
PY
chmod +x "$work/reaping"
hyperfine=("$work/reaping" hyperfine)

# median_kill <count> <hyperfine options and command...>: the median wall time of the command
# killing <count> fresh targets, by hyperfine; fails when one survives.
median_kill() {
  local count=$1
  shift
  hyperfine_json --prepare "$work/start_targets $count" "$@"
  "$work/start_targets" "$count" check
}

running=$(ls /proc | grep -c '^[0-9]')
header "pkill -x"
for count in 1 "$targets"; do
  script_for "$count" "$work/kill$count.tln"
  t=$(median_kill "$count" -N "$(printf '%q ' "${headless[@]}" "$tasklane" -execute \
    "$work/kill$count.tln")")
  # Through a shell, whose start hyperfine measures and takes off.
  p=$(median_kill "$count" "$(pkill_all "$count")")
  row "kill $count of ~$((running + count)) processes" "$t" "$p"
done
printf 'Tasklane 3.0\r\n' >"$work/empty.tln"
e=$(median_seconds "${headless[@]}" "$tasklane" -execute "$work/empty.tln")
printf '%-44s %10.4f s   (start-up, in every tasklane figure)\n' \
  "tasklane, empty script" "$e"
