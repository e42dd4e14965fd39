#!/usr/bin/env bash
# Configures and builds one build folder. Usage: scripts/build.sh DIR [BUILD_TYPE] [extra cmake args...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dir="$1"; shift
type="${1:-RelWithDebInfo}"; [ $# -gt 0 ] && shift
case "$dir" in /*) ;; *) dir="$here/$dir" ;; esac
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
fi
jobs="$(nproc 2>/dev/null || echo 2)"
# NM_TARGET names one target to build instead of all.
cmake --build "$dir" -j "$jobs" ${NM_TARGET:+--target "$NM_TARGET"}
