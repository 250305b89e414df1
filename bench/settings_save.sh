#!/usr/bin/env bash
# A full settings save (every key, nine recent files, nine column widths), as the editor makes
# at every close: the median of 51 saves, against copying the same file with cp.
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Information]\r\n' >"$work/Tasklane.ini"
for i in $(seq 1 40); do printf 'Key%d=value %d\r\n' "$i" "$i" >>"$work/Tasklane.ini"; done
header "cp"
row "settings save, one file replacement (vs cp)" \
  "$("$build_dir/bin/tasklane_settingsbench" 51)" \
  "$(median_seconds cp "$work/Tasklane.ini" "$work/copy.ini")"
