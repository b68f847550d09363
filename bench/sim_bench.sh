#!/usr/bin/env bash
# Throughput and peak memory of `brannock sim` with the greedy player at dt 1/30:
# the first world, and a ten-hour run (its cost should grow linearly with game time).
set -euo pipefail
build=${1:-build}
bin="$build/brannock"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() {  # name, extra args
  local name=$1; shift
  rm -rf "$tmp/data"
  /usr/bin/time -f "%e %M" -o "$tmp/time" "$bin" --data-dir "$tmp/data" sim --policy greedy \
    --start-time 2026-12-22T10:00:00Z --report "$@" > "$tmp/report.json"
  read -r wall rss < "$tmp/time"
  game=$(grep -o '"gameTime":[0-9.]*' "$tmp/report.json" | cut -d: -f2)
  worlds=$(grep -o '"worldsCompleted":[0-9]*' "$tmp/report.json" | cut -d: -f2)
  awk -v n="$name" -v g="$game" -v w="$wall" -v m="$rss" -v c="$worlds" 'BEGIN {
    if (w < 0.01) w = 0.01;
    printf "%-12s game %8.0f s  wall %6.2f s  %9.0f game s per wall s  peak %5.1f MB  worlds %s\n", n, g, w, g / w, m / 1024, c }'
}
run first-world --worlds 1 --seconds 7200
run ten-hours --seconds 36000
