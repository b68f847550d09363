#!/usr/bin/env bash
# The window's renderer on Mesa llvmpipe (two threads) at 540x960 under a virtual X display:
# frame render time of the game (fully built island and UI) against a bare lit-cubes baseline,
# start-to-first-frame against a bare SDL2+OpenGL window, CPU share, frame times and peak memory at the target
# frame rate, the fresh island also with every reward effect (bursts, fly-ins, the tap burst) kept playing.
set -euo pipefail
build=${1:-build}
bench="$(cd "$build" && pwd)/bench_RenderBench"
[ -x "$bench" ] || { echo "render_bench: $bench is not built"; exit 1; }
command -v xvfb-run > /dev/null || { echo "render_bench: xvfb-run is missing (package xvfb)"; exit 1; }
export LP_NUM_THREADS=2
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "
  set -e
  # One benchmark per process: the game keeps its singletons process-wide.
  for b in BM_GameFrameRender/0 BM_GameFrameRender/1 BM_GameFrameRenderStepping/0 BM_GameFrameRenderStepping/1 \\
           BM_BaselineCubes/0 BM_BaselineCubes/1; do
    '$bench' --benchmark_filter=\"^\$b/\" --benchmark_counters_tabular=true --benchmark_repetitions=3 \\
      --benchmark_report_aggregates_only=true
  done
  '$bench' --startup 7
  '$bench' --cpu 10
  '$bench' --cpu 10 --effects
  '$bench' --cpu 10 --built
  '$bench' --cpu-baseline 10
  '$bench' --cpu-baseline 10 --built
"
