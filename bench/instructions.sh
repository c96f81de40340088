#!/usr/bin/env bash
# Instruction counts of the battle frame against the bare Box2D step, under
# callgrind: repeatable on a noisy machine (wall time is not). Runs
# bench_battle's instruction mode for a fixed number of frames, collecting
# only inside the two marker functions (the whole headless frame and the
# bare step of the copied world), and prints per frame:
#   the whole headless frame, the battle frame step (BattleLayer::update),
#   the game's own b2World::Step inside it, the bare step, and the ratios.
#
#   bench/instructions.sh [BUILD_DIR] [--load PERCENT] [--frames N] [--hot [N]]
# BUILD_DIR defaults to build/bench-release (as in bench/README.md).
# --hot prints the N (default 25) functions with the most instructions of
# their own inside the game frame.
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
    *) echo "usage: $0 [BUILD_DIR] [--load PERCENT] [--frames N] [--hot [N]]" >&2; exit 2 ;;
  esac
done
bin="$build/bench/bench_battle"
[ -x "$bin" ] || { echo "no $bin: build with -DFLAK_BENCH=ON first (bench/README.md)" >&2; exit 1; }
command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

valgrind --tool=callgrind --collect-atstart=no \
  --toggle-collect=flak_bench_game_frame --toggle-collect=flak_bench_bare_step \
  --callgrind-out-file="$out/both.cg" "$bin" --instructions --load "$load" --frames "$frames" \
  >"$out/run.log" 2>"$out/valgrind.log" || { cat "$out/valgrind.log" >&2; exit 1; }

# Inclusive cost of a function: the largest figure on its lines (callgrind
# lists a function once per source file it was attributed to).
callgrind_annotate --inclusive=yes --threshold=100 "$out/both.cg" >"$out/inclusive.txt" 2>/dev/null
cost() {
  grep -E "$1" "$out/inclusive.txt" | grep -v '=>' | awk '{gsub(",", "", $1); v = $1 + 0; if (v > m) m = v} END {print m + 0}'
}
frame=$(cost ':flak_bench_game_frame ')
bare=$(cost ':flak_bench_bare_step ')
step=$(cost 'BattleLayer::update\(')
allsteps=$(cost 'b2World::Step\(')

cat "$out/run.log"
awk -v f="$frame" -v b="$bare" -v s="$step" -v a="$allsteps" -v n="$frames" 'BEGIN {
  if (b <= 0 || f <= 0) { print "no counts found (did the markers run?)"; exit 1 }
  gs = a - b
  printf "instructions per frame (%d frames):\n", n
  printf "  whole headless frame   %12.0f\n", f / n
  printf "  battle frame step      %12.0f\n", s / n
  printf "    of which b2World::Step %10.0f\n", gs / n
  printf "  bare b2World::Step     %12.0f\n", b / n
  printf "ratio game/bare: frame %.3f, battle step %.3f, its Step alone %.3f\n", f / b, s / b, gs / b
}'

if [ "$hot" -gt 0 ]; then
  valgrind --tool=callgrind --collect-atstart=no --toggle-collect=flak_bench_game_frame \
    --callgrind-out-file="$out/frame.cg" "$bin" --instructions --load "$load" --frames "$frames" \
    >/dev/null 2>"$out/valgrind2.log" || { cat "$out/valgrind2.log" >&2; exit 1; }
  echo
  echo "the game frame's own instructions by function (top $hot; per frame = Ir / $frames):"
  callgrind_annotate --threshold=99 "$out/frame.cg" 2>/dev/null |
    awk '/^-+$/ {d++; next} d >= 3 && NF > 1' | head -n "$hot"
fi
