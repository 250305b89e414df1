#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, then configures and builds Tasklane.
# Usage: scripts/setup.sh [build-dir] [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libx11-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils xdg-utils libfile-mimeinfo-perl shared-mime-info xclip openbox desktop-file-utils dex libglib2.0-bin
  xdotool util-linux hyperfine time
  sway wl-clipboard
  librsvg2-bin dpkg-dev file lintian appstream man-db
)
# The fuzz targets (-DTASKLANE_FUZZ=ON) are built with clang and its libFuzzer runtime.
if [[ " $* " == *" -DTASKLANE_FUZZ=ON "* ]]; then
  packages+=(clang libclang-rt-14-dev)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir=${1:-build}
shift || true
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
cmake --build "$build_dir" --parallel "$(nproc)"
