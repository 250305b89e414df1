#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks for the given audiences (package lists in
# scripts/packages/), then configures and builds Tasklane.
# Usage: scripts/setup.sh [--packages build,run,test] [--target NAME]... [build-dir] [cmake args...]
#   --packages  the package lists to install (default: build,run,test)
#   --target    build only this target and what it needs (default: everything configured)
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh

audiences=build,run,test
targets=()
while [[ $# -gt 0 ]]; do
  case $1 in
    --packages) audiences=$2; shift 2 ;;
    --target) targets+=(--target "$2"); shift 2 ;;
    *) break ;;
  esac
done
IFS=, read -r -a audience_list <<<"$audiences"
install_packages "${audience_list[@]}"

build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" --parallel "$(nproc)" "${targets[@]}"
