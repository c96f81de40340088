#!/usr/bin/env bash
# The game in a real window under a window manager (Xvfb with openbox,
# driven by xdotool): the window opens as it was left (size, position,
# fullscreen; --size wins; a position on no screen or a size larger than
# the screen is set right; a FIFO under the settings' name does not hang
# the start), F11 and Alt+Enter toggle fullscreen at the screen's size (also
# during the first fade), --fullscreen starts in it, and another window
# taking the keyboard pauses a battle.   window_manager.sh FLAK_BINARY
set -uo pipefail
flak=${1:?usage: window_manager.sh FLAK_BINARY}
if [ -z "${FLAK_IN_XVFB:-}" ]; then
  exec env FLAK_IN_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/flak-wm-XXXXXX")
game=
openbox >/dev/null 2>&1 &
wm=$!
trap '[ -n "$game" ] && kill "$game" 2>/dev/null; kill "$wm" 2>/dev/null; rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0
fail=0
sleep 1

# start NAME ARGS...: the game in the background, its window id in $wid.
start() {
  local name=$1
  shift
  "$flak" --no-jvm --verbose --seed 4 "$@" >"$work/$name.log" 2>&1 &
  game=$!
  wid=
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --pid "$game" 2>/dev/null | head -1)
    [ -n "$wid" ] && break
    sleep 0.1
  done
  [ -n "$wid" ] || { echo "FAIL $name: no window"; tail -5 "$work/$name.log"; fail=1; }
  sleep 0.8
}
# stop: the game is asked to quit (SIGTERM is SDL's quit) and waited for.
stop() {
  kill -TERM "$game" 2>/dev/null
  wait "$game" 2>/dev/null
  game=
}
size() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Geometry: //p'; }
pos() { xdotool getwindowgeometry "$wid" | sed -n 's/.*Position: \([0-9-]*\),\([0-9-]*\).*/\1 \2/p'; }
want() {  # want NAME GOT WANTED
  if [ "$2" = "$3" ]; then echo "ok   $1: $2"; else echo "FAIL $1: $2, want $3"; fail=1; fi
}
near() {  # near NAME "X Y" "X Y" TOLERANCE
  read -r ax ay <<<"$2"; read -r bx by <<<"$3"
  local dx=$((ax - bx)) dy=$((ay - by))
  if [ ${dx#-} -le "$4" ] && [ ${dy#-} -le "$4" ]; then echo "ok   $1: $2"; else echo "FAIL $1: $2, want about $3"; fail=1; fi
}
key() { xdotool windowactivate --sync "$wid" >/dev/null 2>&1; xdotool key --clearmodifiers "$@"; sleep 0.6; }

d="$work/data"
# A hand-resized, moved window opens the same way next time.
start first --data-dir "$d"
want "first window" "$(size)" 960x640
xdotool windowsize "$wid" 1000 600
xdotool windowmove "$wid" 60 50
sleep 0.8
left=$(pos)
stop
grep -q '^size 1000 600$' "$d/windowstate" || { echo "FAIL no size kept:"; cat "$d/windowstate"; fail=1; }
start again --data-dir "$d"
want "remembered size" "$(size)" 1000x600
near "remembered position" "$(pos)" "$left" 40
# F11 and Alt+Enter: fullscreen at the screen's size and back; the game's
# view follows (a resize line in the log).
key F11
want "F11 fullscreen" "$(size)" 1280x800
grep -qF '[window.fullscreen]' "$work/again.log" || { echo "FAIL no fullscreen line"; fail=1; }
key F11
want "F11 back" "$(size)" 1000x600
key alt+Return
want "Alt+Enter fullscreen" "$(size)" 1280x800
stop
grep -q '^fullscreen 1$' "$d/windowstate" && grep -q '^size 1000 600$' "$d/windowstate" ||
  { echo "FAIL fullscreen not kept with the window's own size:"; cat "$d/windowstate"; fail=1; }
start fullscreen-again --data-dir "$d"
want "remembered fullscreen" "$(size)" 1280x800
key F11
want "out of remembered fullscreen" "$(size)" 1000x600
stop

# --size wins over the remembered size; --fullscreen starts in it.
start sized --data-dir "$d" --size 800x500
want "--size wins" "$(size)" 800x500
stop
start full --data-dir "$work/fresh" --fullscreen
want "--fullscreen" "$(size)" 1280x800
stop

# A remembered place on no screen is centred; a remembered size larger
# than the screen is made to fit it.
mkdir -p "$work/odd"
printf 'flak-window 1\nsize 4000 3000\nposition 5000 5000\nfullscreen 0\n' >"$work/odd/windowstate"
start odd --data-dir "$work/odd"
read -r w h <<<"$(size | tr x ' ')"
read -r x y <<<"$(pos)"
if [ "$w" -le 1280 ] && [ "$h" -le 800 ] && [ "$x" -lt 1280 ] && [ "$y" -lt 800 ]; then
  echo "ok   odd settings: ${w}x$h at $x,$y"
else
  echo "FAIL odd settings: ${w}x$h at $x,$y"; fail=1
fi
grep -qF '[window.position]' "$work/odd.log" && grep -qF '[window.size]' "$work/odd.log" ||
  { echo "FAIL the odd settings were not named"; fail=1; }
stop

# A FIFO under the settings' name: named, and the start does not hang.
mkdir -p "$work/fifo" && mkfifo "$work/fifo/windowstate"
start fifo --data-dir "$work/fifo"
want "FIFO settings" "$(size)" 960x640
grep -qF 'not a regular file' "$work/fifo.log" || { echo "FAIL the FIFO was not named"; fail=1; }
stop

# Fullscreen toggled again and again through the splash's fade to the menu.
start fade --data-dir "$work/fade"
for _ in 1 2 3 4 5; do key F11; done
kill -0 "$game" 2>/dev/null && want "toggled through the fade" "$(size)" 1280x800 || { echo "FAIL the game died"; fail=1; }
stop

# Another window takes the keyboard in a battle: the battle pauses.
start battle --data-dir "$work/battle" --start battle
xdotool windowactivate --sync "$wid" >/dev/null 2>&1
sleep 0.5
xmessage -geometry +0+0 "another window" &
other=$!
for _ in $(seq 30); do
  owid=$(xdotool search --onlyvisible --pid "$other" 2>/dev/null | head -1)
  [ -n "$owid" ] && break
  sleep 0.1
done
[ -n "$owid" ] && xdotool windowactivate --sync "$owid" >/dev/null 2>&1
sleep 0.8
grep -qF '[battle.focus_pause]' "$work/battle.log" && echo "ok   focus lost: the battle paused" ||
  { echo "FAIL the battle did not pause when the window lost the keyboard"; tail -5 "$work/battle.log"; fail=1; }
kill "$other" 2>/dev/null
stop

[ $fail = 0 ] && echo "window manager: ok"
exit $fail
