#!/usr/bin/env bash
# Throughput and peak memory of `brannock sim` with the greedy player at dt 1/30: the first world, a ten-hour
# run (its cost should grow linearly with game time) and a hundred-hour run (its peak memory should barely
# grow with the timeline).
#
#   bench/sim_bench.sh [build] [baseline-build]
#
# With a baseline build, each run is made with both binaries one after the other, so that the two figures
# come from the same load on the machine (pin the script with taskset for steadier figures).
set -euo pipefail
builds=("${1:-build}")
if [ $# -ge 2 ]; then builds+=("$2"); fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() {  # name, extra args
  local name=$1; shift
  for build in "${builds[@]}"; do
    rm -rf "$tmp/data"
    /usr/bin/time -f "%e %M" -o "$tmp/time" "$build/brannock" --data-dir "$tmp/data" sim --policy greedy \
      --start-time 2026-12-22T10:00:00Z --report "$@" > "$tmp/report.json"
    read -r wall rss < "$tmp/time"
    game=$(grep -o '"gameTime":[0-9.]*' "$tmp/report.json" | cut -d: -f2)
    worlds=$(grep -o '"worldsCompleted":[0-9]*' "$tmp/report.json" | cut -d: -f2)
    label=$(printf "%-13s" "$name")
    if [ ${#builds[@]} -gt 1 ]; then label=$(printf "%-13s %-20s" "$name" "$build"); fi
    awk -v n="$label" -v g="$game" -v w="$wall" -v m="$rss" -v c="$worlds" 'BEGIN {
      if (w < 0.01) w = 0.01;
      printf "%s game %8.0f s  wall %6.2f s  %9.0f game s per wall s  peak %5.1f MB  worlds %s\n", n, g, w, g / w, m / 1024, c }'
  done
}
run first-world --worlds 1 --seconds 7200
run ten-hours --seconds 36000
run hundred-hours --seconds 360000
