#!/usr/bin/env bash
# Opening a script of 100,000 items in the editor (read, list, window shown and painted), single
# edits in that list, undo and redo of them, and Delete all undone, against loading the same
# script without windows.
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
items=${ITEMS:-100000}
copy_items_script "$items" "$work/big.tln"
bench=$build_dir/bin/tasklane_editorbench
for ((i = 0; i < runs; i++)); do
  "$bench" --headless "$work/big.tln" >>"$work/headless.txt"
  QT_QPA_PLATFORM=offscreen "$bench" --editor "$work/big.tln" >>"$work/editor.txt" 2>/dev/null
done
# median <file> <name>: the median of the value after `name` over the runs.
median() {
  awk -v key="$2" '{for (i = 1; i < NF; i++) if ($i == key) print $(i + 1)}' "$1" | sort -g |
    awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}'
}
load=$(median "$work/headless.txt" load)
# The processor time of each edit beside its wall time: on a busy machine the wall time also
# counts the turns other processes had.
printf '%-40s %12s %12s %12s\n' "$items items, medians of $runs runs" "ms" "vs headless load" "cpu ms"
printf '%-40s %12.2f %12s\n' "headless load (reference)" "$load" "1.00"
value=$(median "$work/editor.txt" open)
printf '%-40s %12.3f %12.2f\n' "editor: open" "$value" "$(echo "$value / $load" | bc -l)"
for op in select type delete move paste undo redo deleteall undoall; do
  value=$(median "$work/editor.txt" "$op")
  printf '%-40s %12.3f %12.2f %12.3f\n' "editor: $op" "$value" "$(echo "$value / $load" | bc -l)" \
    "$(median "$work/editor.txt" "${op}_cpu")"
done
printf '%-40s %9s MB %9s MB\n' "peak memory (editor, headless)" \
  "$(median "$work/editor.txt" peak_mb)" "$(median "$work/headless.txt" peak_mb)"
