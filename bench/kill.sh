#!/usr/bin/env bash
# Looking up and killing processes among several hundred running ones: a "Kill Process" script
# run headless against `pkill -x` with the same names. Every timed run gets fresh targets.
# Medians of RUNS runs; ratio = tasklane / pkill.
# Usage: [BUILD_DIR=build] [RUNS=5] [FILLERS=500] [TARGETS=20] bench/kill.sh
source "$(dirname "$0")/common.sh"
fillers=${FILLERS:-500}
targets=${TARGETS:-20}
sleep_program=$(type -P sleep)
work=$(mktemp -d)
filler_pids=()
target_pids=()
cleanup() {
  ((${#filler_pids[@]})) && kill "${filler_pids[@]}" 2>/dev/null
  ((${#target_pids[@]})) && kill -9 "${target_pids[@]}" 2>/dev/null
  wait 2>/dev/null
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

start_targets() { # count
  target_pids=()
  for ((i = 0; i < $1; i++)); do
    "$work/${names[i]}" 3600 &
    target_pids+=($!)
  done
}

script_for() { # count file
  {
    printf 'Tasklane 3.0\r\n'
    for ((i = 0; i < $1; i++)); do
      printf 'Kill Process %s\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n' "${names[i]}"
    done
  } >"$2"
}

pkill_all() { # count
  for ((i = 0; i < $1; i++)); do
    pkill -x "${names[i]}"
  done
}

# median_kill <count> <command...>: median wall time of the command killing <count> fresh targets.
median_kill() {
  local count=$1
  shift
  local times=()
  for ((r = 0; r < runs; r++)); do
    start_targets "$count"
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    for pid in "${target_pids[@]}"; do
      if ! wait "$pid" 2>/dev/null; then :; fi
    done
    if kill -0 "${target_pids[@]}" 2>/dev/null; then
      echo "a target survived: $*" >&2
      exit 1
    fi
    target_pids=()
    times+=("$(echo "$end - $start" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

running=$(ls /proc | grep -c '^[0-9]')
header "pkill -x"
for count in 1 "$targets"; do
  script_for "$count" "$work/kill$count.tln"
  t=$(median_kill "$count" "${headless[@]}" "$tasklane" -execute "$work/kill$count.tln")
  p=$(median_kill "$count" pkill_all "$count")
  row "kill $count of ~$((running + count)) processes" "$t" "$p"
done
printf 'Tasklane 3.0\r\n' >"$work/empty.tln"
e=$(median_seconds "${headless[@]}" "$tasklane" -execute "$work/empty.tln")
printf '%-44s %10.4f s   (start-up, in every tasklane figure)\n' \
  "tasklane, empty script" "$e"
