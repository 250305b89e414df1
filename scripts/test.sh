#!/usr/bin/env bash
# Installs what the tests need, builds everything (tests and benchmarks included) and runs the
# whole test suite; the tests that need X run under Xvfb. With --build-only it stops after the
# build (CI builds its strictest folder first, so that a warning fails early).
# Usage: scripts/test.sh [--build-only] [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=false
if [[ ${1:-} == --build-only ]]; then
  build_only=true
  shift
fi
build_dir=${1:-build}
shift || true
# The demo may have configured the same folder without tests; they are switched on again here.
scripts/setup.sh --packages build,run,test "$build_dir" -DTASKLANE_TESTS=ON -DTASKLANE_BENCH=ON "$@"
if $build_only; then
  exit 0
fi
cd "$build_dir"
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure --no-tests=error --timeout 600 -j "$(nproc)"
