#!/usr/bin/env bash
# The window's renderer on Mesa llvmpipe (two threads) at 540x960 under a virtual X display:
# frame render time of the game (fully built island and UI) against a bare lit-cubes baseline,
# start-to-first-frame against a bare SDL2+OpenGL window, CPU share, frame times and peak memory at the target
# frame rate: the fresh island, also with every reward effect (bursts, fly-ins, the tap burst) kept playing and
# under the shop, and the built island, each beside the baseline's cubes.
#
#   bench/render_bench.sh [BUILD [EARLIER_BUILD]]
# With a second build (an earlier commit's), every figure is taken from both in the same run, the earlier
# one first, so that a change is measured against its starting point on the same machine at the same time.
set -euo pipefail
build=${1:-build}
benches=()
labels=()
if [ $# -ge 2 ]; then
    benches+=("$(cd "$2" && pwd)/bench_RenderBench")
    labels+=("before")
fi
benches+=("$(cd "$build" && pwd)/bench_RenderBench")
labels+=("$([ $# -ge 2 ] && echo after || echo this build)")
for b in "${benches[@]}"; do
    [ -x "$b" ] || { echo "render_bench: $b is not built"; exit 1; }
done
command -v xvfb-run > /dev/null || { echo "render_bench: xvfb-run is missing (package xvfb)"; exit 1; }
export LP_NUM_THREADS=2
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "
  set -e
  benches=(${benches[*]@Q})
  labels=(${labels[*]@Q})
  each() {
    for i in \${!benches[@]}; do
      printf '%-10s ' \"\${labels[\$i]}:\"
      \"\${benches[\$i]}\" \"\$@\"
    done
  }
  # One benchmark per process: the game keeps its singletons process-wide.
  for b in BM_GameFrameRender/0 BM_GameFrameRender/1 BM_GameFrameRenderStepping/0 BM_GameFrameRenderStepping/1 \\
           BM_BaselineCubes/0 BM_BaselineCubes/1; do
    for i in \${!benches[@]}; do
      echo \"\${labels[\$i]}:\"
      \"\${benches[\$i]}\" --benchmark_filter=\"^\$b/\" --benchmark_counters_tabular=true \\
        --benchmark_repetitions=3 --benchmark_report_aggregates_only=true 2>/dev/null | grep -E '^BM_|^Benchmark'
    done
  done
  each --startup 7
  # The paced runs alternate with the baseline's, so that a busy machine weighs on both alike.
  each --cpu-baseline 10
  each --cpu 10
  each --cpu 10 --effects
  each --cpu 10 --panel
  each --cpu-baseline 10
  each --cpu-baseline 10 --built
  each --cpu 10 --built
  each --cpu-baseline 10 --built
"
