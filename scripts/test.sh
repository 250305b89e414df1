#!/usr/bin/env bash
# Installs what the tests need, builds everything (tests and benchmarks included) and runs the
# whole test suite; the tests that need X run under Xvfb.
# Usage: scripts/test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true
# The demo may have configured the same folder without tests; they are switched on again here.
scripts/setup.sh --packages build,run,test "$build_dir" -DTASKLANE_TESTS=ON -DTASKLANE_BENCH=ON "$@"
cd "$build_dir"
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure --no-tests=error --timeout 600 -j "$(nproc)"
