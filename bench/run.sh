#!/usr/bin/env bash
# Every figure of bench/README.md in one run: builds the bench programs into
# build/bench-release (or BUILD_DIR) when needed, then runs them one after
# the other. --quick leaves out the slow parts (callgrind, whole waves,
# 30-minute memory runs, the window under Xvfb).
#
#   bench/run.sh [BUILD_DIR] [--quick]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/.." && pwd)"
build="$root/build/bench-release"
quick=0
for a in "$@"; do
  case "$a" in
    --quick) quick=1 ;;
    -*) echo "usage: $0 [BUILD_DIR] [--quick]" >&2; exit 2 ;;
    *) build="$a" ;;
  esac
done

if [ ! -x "$build/bench/bench_battle" ]; then
  cmake -S "$root" -B "$build" -DFLAK_BENCH=ON -DFLAK_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi
cmake --build "$build" -j"$(( $(nproc) < 8 ? $(nproc) : 8 ))" \
  --target bench_engine bench_frame_allocs bench_battle bench_render >/dev/null || exit 1

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
b="$build/bench"
step() { echo; echo "### \$ $*"; "$@"; }
echo "### $(nproc) cores, $(date -u)"
step "$b/bench_engine" --benchmark_counters_tabular=true
step "$b/bench_frame_allocs" --scene engine
step "$b/bench_frame_allocs" --scene battle
step "$b/bench_battle" --benchmark_counters_tabular=true
if [ $quick -eq 0 ]; then
  step "$here/instructions.sh" "$build" --load 50,100,200,400
  step "$b/bench_battle" --waves
  step "$here/wave_instructions.sh" "$build"
  step "$b/bench_battle" --memory main 30
  step "$b/bench_battle" --memory challenge 30
fi
SDL_RENDER_DRIVER=software step "$b/bench_render" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
if [ $quick -eq 0 ]; then
  if command -v xvfb-run >/dev/null; then
    echo; echo "### \$ xvfb-run -a -s \"-screen 0 960x640x24\" $b/bench_render --benchmark_repetitions=3 --benchmark_report_aggregates_only=true"
    SDL_VIDEODRIVER= xvfb-run -a -s "-screen 0 960x640x24" "$b/bench_render" --benchmark_repetitions=3 \
      --benchmark_report_aggregates_only=true
  else
    echo "### no xvfb-run: the window figures are left out"
  fi
fi
