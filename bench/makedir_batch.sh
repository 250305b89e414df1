#!/usr/bin/env bash
# A batch of 10,000 "MakeDir" items in execute mode, against a shell script of mkdir -p.
source "$(dirname "$0")/common.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
items=${ITEMS:-10000}
awk -v n="$items" -v w="$work" 'BEGIN {
  printf "Tasklane 3.0\r\n"
  for (i = 0; i < n; i++)
    printf "MakeDir %s/t/d%03d/e%05d\r\n\r\n\r\n0\r\n\r\n\r\n\r\nNormal\r\n", w, i % 100, i
}' >"$work/dirs.tln"
awk -v n="$items" -v w="$work" 'BEGIN {
  print "#!/bin/sh"
  for (i = 0; i < n; i++) printf "mkdir -p %s/s/d%03d/e%05d\n", w, i % 100, i
}' >"$work/dirs.sh"
chmod +x "$work/dirs.sh"
header "sh mkdir -p"
row "$items MakeDir items (execute mode)" \
  "$(median_seconds sh -c "rm -rf '$work/t'; ${headless[*]} '$tasklane' -execute '$work/dirs.tln'")" \
  "$(median_seconds sh -c "rm -rf '$work/s'; '$work/dirs.sh'")"
