#!/usr/bin/env bash
# A full settings save (every key, nine recent files, nine column widths), as the editor makes at
# every close, against the bare work of any safe save of the same bytes: a temporary file made,
# written, flushed to the disk and renamed over the old one. No tool a user runs saves settings,
# so the reference is that floor, timed in the same process the same way, each save followed by
# one bare save so that both meet the same load. Medians of 51 saves each.
# Usage: bench/settings_save.sh   (BUILD_DIR=build)
source "$(dirname "$0")/common.sh"
runs=51
read -r save bare < <("$build_dir/bin/tasklane_settingsbench" "$runs")
header "bare save"
row "full settings save" "$save" "$bare"
