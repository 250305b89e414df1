#!/usr/bin/env bash
# Sets everything up and runs the whole test suite; the tests that need X run under Xvfb.
# Usage: scripts/test.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
shift || true
scripts/setup.sh "$build_dir" "$@"
cd "$build_dir"
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  ctest --output-on-failure --no-tests=error --timeout 600 -j "$(nproc)"
