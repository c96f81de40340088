#!/usr/bin/env bash
# The desktop program in a window (SDL's dummy video driver) with no usable
# audio device, played by --autoplay for FRAMES frames in a fresh data
# directory: it must say the sound is off, reach a battle, play it and exit
# cleanly.   autoplay_no_audio.sh FLAK_BINARY [FRAMES]
set -uo pipefail
flak=${1:?usage: autoplay_no_audio.sh FLAK_BINARY [FRAMES]}
frames=${2:-900}
home=$(mktemp -d "${TMPDIR:-/tmp}/flak-desktop-XXXXXX")
trap 'rm -rf "$home"' EXIT
out=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=no-such-driver "$flak" --autoplay --no-jvm --seed 3 \
  --frames "$frames" --data-dir "$home" 2>&1)
rc=$?
echo "$out" | grep -E 'audio|autoplay:|dealloc' | head -20
[ $rc -eq 0 ] || { echo "flak exited with $rc"; echo "$out" | tail -20; exit 1; }
echo "$out" | grep -q 'audio off' || { echo "no 'audio off' line"; exit 1; }
echo "$out" | grep -qE 'autoplay: [1-9][0-9]* battles' || { echo "the player never reached a battle"; exit 1; }
[ "$(stat -c %s "$home/profiledata")" = 188 ] || { echo "no 188-byte profile"; exit 1; }
echo "desktop autoplay without audio: ok"
