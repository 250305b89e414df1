#!/usr/bin/env bash
# Loading and saving a script of 100,000 items, against cat copying the same file.
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
items=${ITEMS:-100000}
awk -v n="$items" 'BEGIN {
  printf "Tasklane 3.0\r\n"
  for (i = 0; i < n; i++)
    printf "Copy /data/source/file%06d.txt\r\n/work\r\n/backup/target%06d\r\n0\r\n\r\n\r\nX\r\nNormal\r\n", i, i
}' >"$work/big.tln"
scriptio=$build_dir/bin/tasklane_scriptio
header "cat"
row "load $items items (vs cat > /dev/null)" \
  "$(median_seconds "$scriptio" "$work/big.tln")" \
  "$(median_seconds sh -c "cat '$work/big.tln' >/dev/null")"
row "load + save $items items (vs cat > file)" \
  "$(median_seconds "$scriptio" "$work/big.tln" "$work/saved.tln")" \
  "$(median_seconds sh -c "cat '$work/big.tln' >'$work/cat.tln'")"
cmp -s "$work/big.tln" "$work/saved.tln" && echo "saved script is byte-identical to the original"
