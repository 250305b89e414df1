#!/usr/bin/env bash
# Checks the README's quick start on a fresh Debian 12: makes a minimal root with debootstrap
# (from the mirror apt uses here), clones the committed checkout into root's private home folder
# inside it, then runs scripts/demo.sh and scripts/test.sh there, one after the other, and says
# how long each took and how many packages each installed. Needs root (debootstrap, chroot).
# Usage: scripts/fresh-debian.sh [root-folder, default /var/tmp/tasklane-fresh] [demo|test|both]
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-/var/tmp/tasklane-fresh}
steps=${2:-both}
repo=$(pwd)

[[ $(id -u) -eq 0 ]] || { echo "run as root: debootstrap and chroot need it" >&2; exit 1; }
command -v debootstrap >/dev/null || {
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap
}

# The first Debian mirror apt is set up with (one-line or deb822 sources).
mirror() {
  local uri
  uri=$(grep -hE '^deb +(\[[^]]*\] +)?[a-z]+://' /etc/apt/sources.list /etc/apt/sources.list.d/*.list \
          2>/dev/null | grep -v -- '-security' | awk '{for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) {print $i; exit}}' | head -n 1)
  [[ -n $uri ]] || uri=$(awk '/^URIs:/ {print $2}' /etc/apt/sources.list.d/*.sources 2>/dev/null |
                           grep -v -- '-security' | head -n 1)
  echo "$uri"
}

mounted=()
cleanup() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount -l "${mounted[i]}" 2>/dev/null || true; done
}
trap cleanup EXIT
bind() {
  mkdir -p "$root$1"
  mount --rbind "$1" "$root$1"
  mount --make-rslave "$root$1"
  mounted+=("$root$1")
}

if [[ ! -x $root/usr/bin/apt-get ]]; then
  url=$(mirror)
  [[ -n $url ]] || { echo "no Debian mirror found in apt's sources" >&2; exit 1; }
  echo "== debootstrap bookworm into $root"
  debootstrap --variant=minbase bookworm "$root" "$url" >"$root.debootstrap.log" 2>&1 ||
    { tail -n 20 "$root.debootstrap.log" >&2; exit 1; }
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
bind /proc
bind /sys
bind /dev
mkdir -p "$root/tmp" && chmod 1777 "$root/tmp"

# root's home folder is private (0700), as home folders often are.
chmod 0700 "$root/root"
rm -rf "$root/root/tasklane"
git clone -q --no-hardlinks "$repo" "$root/root/tasklane"

in_root() { chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
packages() { in_root dpkg-query -W -f='${Status}\n' | grep -c "install ok installed"; }

run_step() {
  local name=$1 before after start status=0
  before=$(packages)
  start=$(date +%s)
  in_root bash -c "cd /root/tasklane && scripts/$name.sh" >"$root.$name.log" 2>&1 || status=$?
  after=$(packages)
  echo "== scripts/$name.sh: exit $status, $(($(date +%s) - start)) s, $((after - before)) packages installed (log: $root.$name.log)"
  tail -n 5 "$root.$name.log"
  return "$status"
}

[[ $steps == test ]] || run_step demo
[[ $steps == demo ]] || run_step test
