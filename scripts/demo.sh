#!/usr/bin/env bash
# Installs what building and running the program needs, builds the program with its windows
# module, companions and help pages (no tests, no benchmarks) and runs the bundled example batch
# in execute mode (works without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --packages build,run --target tasklane build \
  -DTASKLANE_TESTS=OFF -DTASKLANE_BENCH=OFF
exec build/bin/tasklane -execute examples/demo.tln
