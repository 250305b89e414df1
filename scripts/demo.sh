#!/usr/bin/env bash
# Sets everything up and runs the bundled example batch in execute mode (works without a display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
exec build/bin/tasklane -execute examples/demo.tln
