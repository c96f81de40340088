#!/usr/bin/env bash
# What the terminal shows of a game in a window (SDL's dummy driver) with the
# Java host: by default only the lines a player needs; --verbose and
# FLAK_LOG=debug every line with its tag, and each host call once.
#   log_levels.sh FLAK_BINARY
set -uo pipefail
flak=${1:?usage: log_levels.sh FLAK_BINARY}
work=$(mktemp -d "${TMPDIR:-/tmp}/flak-log-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail=0
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
# The sanitizer build's leak checker lists the suppressions it used on
# stderr at exit: that is the test harness talking, not the game.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}print_suppressions=0"
run() { timeout 120 "$flak" --seed 5 --frames 300 "$@" 2>&1; }

# A first start: the new profile is named, and nothing else but the dummy
# driver's own software renderer is worth a line.
out=$(run --data-dir "$work/a")
echo "$out"
grep -qxF "flak: new profile at $work/a/profiledata" <<<"$out" || { echo "FAIL no 'new profile at' line"; fail=1; }
other=$(grep -vxF "flak: new profile at $work/a/profiledata" <<<"$out" | grep -v '^flak: SDL: no accelerated renderer')
[ -z "$other" ] || { echo "FAIL a default run printed more:"; echo "$other"; fail=1; }
# The second start names the profile it found.
out=$(run --data-dir "$work/a")
grep -qxF "flak: profile: $work/a/profiledata" <<<"$out" || { echo "FAIL no 'profile:' line on the second start"; fail=1; }

# Verbose: the rules' own lines, tagged, and each host call once (the Java
# host writes nothing of its own for a call that went well).
for how in --verbose FLAK_LOG=debug; do
  if [ "$how" = --verbose ]; then out=$(run --data-dir "$work/v" --verbose); else out=$(FLAK_LOG=debug run --data-dir "$work/d"); fi
  for tag in profile.open profile.new save.done app.init host.jvm host.call; do
    grep -qF "[$tag]" <<<"$out" || { echo "FAIL $how: no [$tag] line"; fail=1; }
  done
  grep -qF 'can not open file' <<<"$out" || { echo "FAIL $how: no 'can not open file' line"; fail=1; }
  splash=$(grep -c 'hasGS(51)' <<<"$out")
  [ "$splash" = 1 ] || { echo "FAIL $how: hasGS(51) logged $splash times"; fail=1; }
  grep -q '^flakhost:' <<<"$out" && { echo "FAIL $how: the Java host logged a call too"; fail=1; }
done
[ $fail = 0 ] && echo "log levels: ok"
exit $fail
