#!/usr/bin/env bash
# Loading and saving a script of 100,000 items, against cat copying the same file. Medians of
# RUNS runs (default 11). The run of a script of switched-off items is bench/switched_off.sh.
source "$(dirname "$0")/common.sh"
runs=${RUNS:-11}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
items=${ITEMS:-100000}
copy_items_script "$items" "$work/big.tln"
scriptio=$build_dir/bin/tasklane_scriptio
header "cat"
row "load $items items (vs cat > /dev/null)" \
  "$(median_seconds "$scriptio" "$work/big.tln")" \
  "$(median_seconds sh -c "cat '$work/big.tln' >/dev/null")"
row "load + save $items items (vs cat > file)" \
  "$(median_seconds "$scriptio" "$work/big.tln" "$work/saved.tln")" \
  "$(median_seconds sh -c "cat '$work/big.tln' >'$work/cat.tln'")"
cmp -s "$work/big.tln" "$work/saved.tln" && echo "saved script is byte-identical to the original"

