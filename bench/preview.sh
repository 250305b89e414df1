#!/usr/bin/env bash
# "tasklane --dry-run" of large masks against the look a user would take with find: a "Copy" of
# the 100,000 "*.dat" files of one folder that also holds 10,000 other files into a missing
# folder, and a "Delete" of the same mask, against `find -name '*.dat'` counting them. Also the
# peak memory of the preview. Nothing is deleted or copied (checked after the runs).
# Usage: bench/preview.sh   (BUILD_DIR=build RUNS=5)
source "$(dirname "$0")/common.sh"
[[ -x $tasklane ]] || { echo "no program at $tasklane (set BUILD_DIR)" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tasklane-preview-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/flat"
(cd "$work/flat" && seq -f 'f%06g.dat' 0 99999 | xargs touch && seq -f 'keep%05g.txt' 0 9999 | xargs touch)
item() { printf '%s %s\r\n\r\n%s\r\n0\r\n\r\n\r\n\r\nNormal\r\n' "$1" "$2" "$3"; }
{
  printf 'Tasklane 3.0\r\n'
  # The copy first: the preview sees what earlier items do, and after the Delete no file is left.
  item Copy "$work/flat/*.dat" "$work/copies/"
  item Delete "$work/flat/*.dat" ""
} >"$work/preview.tln"

out=$("${headless[@]}" "$tasklane" --dry-run "$work/preview.tln")
[[ $out == *"would delete 100000 files"* && $out == *"would copy 100000 files"* ]] ||
  { echo "unexpected preview: ${out:0:400}" >&2; exit 1; }

preview=$(median_seconds "${headless[@]}" "$tasklane" --dry-run "$work/preview.tln")
find_twice=$(median_seconds sh -c 'find "$1" -maxdepth 1 -name "*.dat" | wc -l; find "$1" -maxdepth 1 -name "*.dat" | wc -l' sh "$work/flat")
peak=$(peak_kilobytes "${headless[@]}" "$tasklane" --dry-run "$work/preview.tln")

[[ $(ls "$work/flat" | wc -l) == 110000 && ! -e $work/copies ]] ||
  { echo "the preview changed the folder" >&2; exit 1; }

header "find"
row "--dry-run Delete + Copy of 100,000 *.dat" "$preview" "$find_twice"
printf '%-44s %10s KiB\n' "peak memory of the preview" "$peak"
