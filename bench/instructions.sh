#!/usr/bin/env bash
# Instruction counts of the whole battle frame against the game's own Box2D
# step inside that frame, under callgrind: repeatable on a noisy machine
# (wall time is not). Runs bench_battle's instruction mode for a fixed
# number of frames, collecting only inside two marker functions (the whole
# headless frame, and the bare step of a copy of the world re-taken before
# every frame), and prints per frame:
#   the whole headless frame, the battle frame step (BattleLayer::update),
#   the game's own b2World::Step inside it (its marker, called through the
#   battle world's stepper), the copy's bare step, and the ratios.
#
#   bench/instructions.sh [BUILD_DIR] [--load PERCENT[,PERCENT...]] [--frames N] [--hot [N]]
# BUILD_DIR defaults to build/bench-release (as in bench/README.md). With
# several loads (--load 50,100,200,400) each is run in turn and the growth
# from the first to the last is printed at the end.
# --hot prints the N (default 25) functions with the most instructions of
# their own inside the game frame (of the last load).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/bench-release"
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build="$1"; shift; fi
load=100 frames=120 hot=0
while [ $# -gt 0 ]; do
  case "$1" in
    --load) load="$2"; shift 2 ;;
    --frames) frames="$2"; shift 2 ;;
    --hot) hot=25; if [ $# -gt 1 ] && [ "${2#--}" = "$2" ]; then hot="$2"; shift; fi; shift ;;
    *) echo "usage: $0 [BUILD_DIR] [--load PERCENT[,PERCENT...]] [--frames N] [--hot [N]]" >&2; exit 2 ;;
  esac
done
bin="$build/bench/bench_battle"
[ -x "$bin" ] || { echo "no $bin: build with -DFLAK_BENCH=ON first (bench/README.md)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

first_frame="" first_own="" last_frame="" last_own="" first_load="" last_load=""
for L in ${load//,/ }; do
  valgrind --tool=callgrind --collect-atstart=no \
    --toggle-collect=flak_bench_game_frame --toggle-collect=flak_bench_bare_step \
    --callgrind-out-file="$out/both.cg" "$bin" --instructions --load "$L" --frames "$frames" \
    >"$out/run.log" 2>"$out/valgrind.log" || { cat "$out/valgrind.log" >&2; exit 1; }

  # Inclusive cost of a function: the largest figure on its lines (callgrind
  # lists a function once per source file it was attributed to).
  callgrind_annotate --inclusive=yes --threshold=100 "$out/both.cg" >"$out/inclusive.txt" 2>/dev/null
  cost() {
    grep -E "$1" "$out/inclusive.txt" | grep -v '=>' | awk '{gsub(",", "", $1); v = $1 + 0; if (v > m) m = v} END {print m + 0}'
  }
  frame=$(cost ':flak_bench_game_frame ')
  bare=$(cost ':flak_bench_bare_step ')
  own=$(cost ':flak_bench_game_step ')
  step=$(cost 'BattleLayer::update\(')

  cat "$out/run.log"
  awk -v f="$frame" -v b="$bare" -v s="$step" -v o="$own" -v n="$frames" 'BEGIN {
    if (b <= 0 || f <= 0 || o <= 0) { print "no counts found (did the markers run?)"; exit 1 }
    printf "instructions per frame (%d frames):\n", n
    printf "  whole headless frame   %12.0f\n", f / n
    printf "  battle frame step      %12.0f\n", s / n
    printf "    of which b2World::Step %10.0f\n", o / n
    printf "  bare b2World::Step     %12.0f  (a copy of the world, re-taken every frame)\n", b / n
    printf "ratio: whole frame / its own b2World::Step %.3f; battle step / own Step %.3f; own Step / bare copy %.3f\n", f / o, s / o, o / b
  }'
  [ -n "$first_load" ] || { first_load=$L; first_frame=$frame; first_own=$own; }
  last_load=$L last_frame=$frame last_own=$own
done
if [ "$first_load" != "$last_load" ]; then
  awk -v a="$first_frame" -v b="$last_frame" -v c="$first_own" -v d="$last_own" -v l0="$first_load" -v l1="$last_load" 'BEGIN {
    printf "instruction growth %s%% -> %s%% load: whole frame x%.2f, its own b2World::Step x%.2f\n", l0, l1, b / a, d / c
  }'
fi

if [ "$hot" -gt 0 ]; then
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect=flak_bench_game_frame \
    --callgrind-out-file="$out/frame.cg" "$bin" --instructions --load "$last_load" --frames "$frames" \
    >/dev/null 2>"$out/valgrind2.log" || { cat "$out/valgrind2.log" >&2; exit 1; }
  echo
  echo "the game frame's own instructions by function (top $hot; per frame = Ir / $frames):"
  callgrind_annotate --threshold=99 "$out/frame.cg" 2>/dev/null |
    awk '/^-+$/ {d++; next} d >= 3 && NF > 1' | head -n "$hot"
fi
