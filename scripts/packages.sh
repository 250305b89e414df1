# Installs the Debian packages of one or more audiences (scripts/packages/<audience>.txt) that
# are missing, with apt-get (through sudo when not root). Sourced by the set-up scripts.
# Usage: install_packages build run test

packages_of() {
  local list
  list="$(dirname "${BASH_SOURCE[0]}")/packages/$1.txt"
  [[ -f $list ]] || { echo "no package list $list" >&2; return 1; }
  sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$list" | awk '{print $1}'
}

install_packages() {
  local audience p wanted=() missing=()
  for audience in "$@"; do
    mapfile -t -O "${#wanted[@]}" wanted < <(packages_of "$audience")
  done
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  echo "Installing (${*}): ${missing[*]}"
  local sudo_cmd=()
  [[ $(id -u) -ne 0 ]] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}
