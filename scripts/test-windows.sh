#!/usr/bin/env bash
# Builds the program and its tests for 64-bit Windows with the MinGW-w64 cross compiler and runs
# the tests under Wine. The Qt windows are not built: Debian has no Qt for MinGW.
# Usage: scripts/test-windows.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}
shift || true

source scripts/packages.sh
install_packages build windows

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTASKLANE_GUI=OFF -DTASKLANE_TESTS=ON -DTASKLANE_BENCH=OFF \
  "$@"
cmake --build "$build_dir" -j "$(nproc)"

# A Wine prefix of the build's own: a run neither needs nor changes the user's ~/.wine.
export WINEPREFIX
WINEPREFIX="$(cd "$build_dir" && pwd)/wineprefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" DISPLAY=
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# Windows of the test programs need Wine's X11 driver: the run has an X server of its own (with
# none, Wine makes no window at all and those tests are skipped).
xvfb=
if command -v Xvfb >/dev/null; then
  display_file="$build_dir/xvfb-display"
  rm -f "$display_file"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  xvfb=$!
  for _ in $(seq 100); do [[ -s $display_file ]] && break; sleep 0.1; done
  DISPLAY=":$(head -n1 "$display_file")"
fi

# One Wine server for the whole run, kept alive between tests (else every test pays for its
# start); its services start once, outside the tests' output pipes, which they would otherwise
# hold open until the server ends. It is ended however the tests end, and the X server after it.
trap '"$wineserver" -k 2>/dev/null || true; [[ -z $xvfb ]] || kill "$xvfb" 2>/dev/null || true' EXIT
mkdir -p "$WINEPREFIX"
"$wineserver" -p
wine cmd /c exit </dev/null >/dev/null 2>&1 || true

cd "$build_dir"
# Now and then a test program under Wine ends at once with no output at all (it never started);
# a failing test is run a second time, so only a failure that repeats counts.
ctest --output-on-failure --no-tests=error --timeout 300 -j "$(nproc)" --repeat until-pass:2
