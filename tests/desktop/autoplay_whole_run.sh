#!/usr/bin/env bash
# The built-in player plays a whole eight-wave run in the desktop program,
# headless, with no Java host (every request answers yes) and the generous
# host's policy (every visit brings its offer): the run must be completed
# within FRAMES frames and the profile must show it.   autoplay_whole_run.sh FLAK_BINARY [FRAMES]
set -uo pipefail
flak=${1:?usage: autoplay_whole_run.sh FLAK_BINARY [FRAMES]}
frames=${2:-40000}
home=$(mktemp -d "${TMPDIR:-/tmp}/flak-run-XXXXXX")
trap 'rm -rf "$home"' EXIT
out=$("$flak" --headless --autoplay --no-jvm --ads generous --seed 1 --frames "$frames" --data-dir "$home" 2>&1)
rc=$?
echo "$out" | grep -E 'autoplay: (wave [0-9]+ (begins|lost)|run complete|[0-9]+ battles)'
[ $rc -eq 0 ] || { echo "flak exited with $rc"; echo "$out" | tail -20; exit 1; }
echo "$out" | grep -q 'autoplay: run complete' || { echo "the player did not finish the run"; exit 1; }
[ "$(stat -c %s "$home/profiledata")" = 188 ] || { echo "no 188-byte profile"; exit 1; }
echo "whole run by the built-in player: ok"
