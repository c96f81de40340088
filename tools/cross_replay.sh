#!/usr/bin/env bash
# Recordings that cross machines: a game recorded on the desktop replays in
# wasm under node to the desktop's final scene hash, and a game recorded on
# the page in chromium replays on the desktop to the hash the page gave.
# Usage: tools/cross_replay.sh DESKTOP_FLAK WEB_BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
flak=$(realpath "$1")
web=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
FLAK_RESOURCES=$(realpath "${FLAK_RESOURCES:-$here/../resources}")
export FLAK_RESOURCES
fail=0

# Desktop -> wasm: the built-in player's game, recorded.
"$flak" --headless --no-jvm --ads off --autoplay --seed 7 --frames 1800 --record "$work/desk.script" --data-dir "$work/a" \
  >"$work/desk.log" 2>&1 || { echo "FAIL the desktop recording"; cat "$work/desk.log"; fail=1; }
desk=$(grep -o 'final scene hash [0-9a-f]* after [0-9]* frames' "$work/desk.log")
mkdir -p "$work/b"
if out=$(cd "$work" && node --no-experimental-fetch "$web/tests/web/flak_replay.js" --script desk.script --resources "$FLAK_RESOURCES" --data-dir b 2>&1) &&
  grep -qF "$desk" <<<"$out"; then
  echo "ok   a desktop recording replays in wasm to the desktop's $desk"
else
  echo "FAIL the desktop's $desk replayed in wasm:"; tail -c 2000 <<<"$out"; fail=1
fi

# Page -> desktop.
# Page -> desktop, and desktop -> page (in a copy of the site, beside which
# the desktop's recording is put).
cp -r "$web/site" "$work/site"
if node "$here/../tests/web/recording_check.mjs" "$work/site" "$work/page.script" "$work/desk.script"; then
  # The options the page names, as a desktop replay of it is run.
  read -ra options <<<"$(sed -n 's/^# recorded with: //p' "$work/page.script")"
  "$flak" --headless --no-jvm "${options[@]}" --script "$work/page.script" --data-dir "$work/c" >"$work/page.log" 2>&1
  if grep -q "the replay ended as the recording did" "$work/page.log"; then
    echo "ok   the page's recording replays on the desktop: $(grep -o 'final scene hash .*' "$work/page.log")"
  else
    echo "FAIL the page's recording on the desktop:"; tail -4 "$work/page.log"; fail=1
  fi
else
  fail=1
fi
exit $fail
