#!/usr/bin/env bash
# The waves' frame-to-frame spread in instructions instead of wall time:
# bench_battle --waves --frame-dumps under callgrind, collecting only inside
# the whole-frame marker and dumping its counts after every frame. Per wave
# it prints the median and 99th percentile of whole frames and of the game's
# own b2World::Step inside them, p99 / median, how many frames take more
# than twice the median frame and in how many the own Step alone does.
# Instruction counts do not see the machine's noise (other jobs, the
# hypervisor, interrupts), so this shows how much of the wall-time spread
# (`bench_battle --waves`) is work the frames really do.
#
#   bench/wave_instructions.sh [BUILD_DIR] [--keep FILE] [--from FILE]
# BUILD_DIR defaults to build/bench-release (bench/README.md); --keep writes
# the per-frame counts to FILE (lines: wave, whole frame, own Step, bodies
# made, kills, bodies after the frame), --from
# reads such a file instead of running the waves. About 2 minutes; the
# dumps (about 650 MB) go to a temporary directory, removed at the end.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$here/../build/bench-release" keep="" from=""
if [ $# -gt 0 ] && [ "${1#--}" = "$1" ]; then build="$1"; shift; fi
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep="$2"; shift 2 ;;
    --from) from="$2"; shift 2 ;;
    *) echo "usage: $0 [BUILD_DIR] [--keep FILE] [--from FILE]" >&2; exit 2 ;;
  esac
done
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

if [ -n "$from" ]; then
  cp "$from" "$out/frames.txt"
else
  bin="$build/bench/bench_battle"
  [ -x "$bin" ] || { echo "no $bin: build with -DFLAK_BENCH=ON first (bench/README.md)" >&2; exit 1; }
  command -v valgrind >/dev/null || { echo "valgrind is not installed (apt-get install valgrind)" >&2; exit 1; }

  valgrind --tool=callgrind --collect-atstart=no --toggle-collect=flak_bench_game_frame \
    --dump-instr=no --dump-line=no --compress-strings=no --compress-pos=no \
    --callgrind-out-file="$out/cg" "$bin" --waves --frame-dumps >"$out/run.log" 2>"$out/valgrind.log" ||
    { cat "$out/valgrind.log" >&2; exit 1; }

  ls "$out"/cg.* >/dev/null 2>&1 || { echo "callgrind wrote no per-frame dumps (see $bin --waves)" >&2; exit 1; }
  # One line per frame, in frame order: wave, whole frame, own Step (the
  # inclusive cost on the line after the marker's call).
  for f in $(cd "$out" && ls cg.* | sort -t. -k2 -n); do
    awk '
      /^desc: Trigger: Client Request: wave / { wave = $6; made = $8; kills = $10; bodies = $12 }
      /^totals:/ { total = $2 }
      /^cfn=flak_bench_game_step$/ { marker = 1; next }
      marker && /^calls=/ { next }
      marker { step += $2; marker = 0 }
      END { if (wave != "") print wave, total + 0, step + 0, made, kills, bodies }
    ' "$out/$f"
  done >"$out/frames.txt"
  [ -z "$keep" ] || cp "$out/frames.txt" "$keep"
fi

awk '
  function sortnum(a, n,   i, j, t) {  # insertion sort of a[1..n]
    for (i = 2; i <= n; ++i) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; --j) a[j + 1] = a[j]; a[j + 1] = t }
  }
  function pct(a, n, p) {  # of a sorted a[1..n], picked as bench_battle'"'"'s percentile() picks
    return a[int(p * (n - 1) + 0.5) + 1]
  }
  function median(a, n) {  # of a[1..n], which it sorts
    sortnum(a, n); return pct(a, n, 0.5)
  }
  function report(w,   i, n, m, med, p99, smed, sp99, over, stepOver, fs, ss, ba, bo) {
    n = count[w]
    for (i = 1; i <= n; ++i) { fs[i] = frame[w, i]; ss[i] = step[w, i]; ba[i] = bodies[w, i] }
    sortnum(fs, n); sortnum(ss, n)
    med = pct(fs, n, 0.5); p99 = pct(fs, n, 0.99)
    smed = pct(ss, n, 0.5); sp99 = pct(ss, n, 0.99)
    over = 0; stepOver = 0; m = 0
    for (i = 1; i <= n; ++i) {
      if (frame[w, i] > 2 * med) { ++over; bo[++m] = bodies[w, i] }
      stepOver += step[w, i] > 2 * med
    }
    printf "%4d %6d %10d %10d %8.2f %10d %10d %9.2f %9.2f %6d %9d %6d %7d %8d\n", w, n, med, p99, p99 / med, smed, sp99,
      sp99 / smed, sp99 / med, over, stepOver, int(n / 100), median(ba, n), m ? median(bo, m) : 0
  }
  { w = $1; i = ++count[w]; frame[w, i] = $2; step[w, i] = $3; bodies[w, i] = $6; if (!(w in seen)) { seen[w] = 1; order[++waves] = w } }
  END {
    printf "instructions per frame, whole headless frame and its own b2World::Step:\n"
    printf "%4s %6s %10s %10s %8s %10s %10s %9s %9s %6s %9s %6s %7s %8s\n", "wave", "frames", "frame_med", "frame_p99",
      "p99/med", "step_med", "step_p99", "step_own", "step/frm", "over2x", "step_over", "1%", "bodies", "bodies2x"
    for (k = 1; k <= waves; ++k) report(order[k])
    printf "p99/med: the whole frame'"'"'s p99 over its median; step_own: the own Step'"'"'s p99 over its own median; step/frm: the own Step'"'"'s p99 over the median whole frame; over2x: frames over twice the median frame; step_over: of them, frames whose own Step alone is; 1%%: how many the p99 allows; bodies, bodies2x: the median body count after all frames and after those over twice the median\n"
  }
' "$out/frames.txt"
