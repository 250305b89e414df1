#!/usr/bin/env bash
# Fails when a C or C++ file git tracks is not as clang-format writes it (the style is the
# .clang-format at the root; the clang-format is Debian 12's, version 14, installed when missing)
# and names each such file. `clang-format -i <file>` makes one clean.
# Usage: scripts/format-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_packages format

mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cc' '*.cpp' '*.cxx' '*.h' '*.hh' '*.hpp' '*.hxx')
# One run over every file; each finding is "<file>:<line>:<column>: error: ...".
if report=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "format: ${#files[@]} files clean"
  exit 0
fi
mapfile -t unclean < <(sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' \
  <<<"$report" | sort -u)
if ((${#unclean[@]} == 0)); then
  echo "$report" >&2 # clang-format failed for another reason
  exit 1
fi
echo "not formatted as $(clang-format --version | sed 's/^.*version /clang-format /') writes them:" >&2
printf '  %s\n' "${unclean[@]}" >&2
exit 1
