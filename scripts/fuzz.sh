#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in
# their own build folder and runs each for a while on a copy of its seed corpus, two at a time.
# A crash or a broken property fails the run; the input that caused it stays in
# <build>/fuzz-artifacts/<target>/, each target's log in <build>/fuzz-logs/.
# Usage: scripts/fuzz.sh [seconds per target, default 30] [build-dir, default build-fuzz]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
build=${2:-build-fuzz}
jobs=${FUZZ_JOBS:-2}

# Optimised less, with line tables only: a much shorter build, and reports still name lines.
scripts/setup.sh --packages build,fuzz "$build" -DTASKLANE_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DTASKLANE_GUI=OFF -DTASKLANE_TESTS=OFF -DTASKLANE_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only -DNDEBUG"

run_target() {
  local build=$1 seconds=$2 name=$3
  local corpus=$build/fuzz-corpus/$name artifacts=$build/fuzz-artifacts/$name
  rm -rf "$corpus" "$artifacts"
  mkdir -p "$corpus" "$artifacts" "$build/fuzz-logs"
  cp fuzz/corpus/"$name"/* "$corpus"/
  if "$build/bin/fuzz_$name" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
      -artifact_prefix="$artifacts/" "$corpus" >"$build/fuzz-logs/$name.log" 2>&1; then
    echo "fuzz_$name: $(grep -E '^#[0-9]+' "$build/fuzz-logs/$name.log" | tail -n 1)"
  else
    echo "fuzz_$name FAILED; input kept in $artifacts/:" >&2
    ls "$artifacts" >&2
    tail -n 40 "$build/fuzz-logs/$name.log" >&2
    return 1
  fi
}
export -f run_target

xargs -P "$jobs" -I{} bash -c 'run_target "$@"' _ "$build" "$seconds" {} <"$build/fuzz-targets.txt"
