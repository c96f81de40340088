#!/usr/bin/env bash
# Regenerates everything under resources/: pictures (ipadhd, ipad and
# iphone), the window icon, sounds and music, the font and resources/MANIFEST.
# Deterministic: running it twice gives the same files.
#
#   tools/assets/generate.sh            # everything
#
# Needs Debian's /usr/bin/python3 with python3-cairo, fonts-play,
# fonts-wqy-microhei, lame, pngquant and zopfli.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
res="$root/resources"
py=/usr/bin/python3
work="$root/build/asset-work"

for f in /usr/share/fonts/truetype/play/Play-Regular.ttf /usr/share/doc/fonts-play/copyright; do
  [ -f "$f" ] || { echo "missing $f: apt-get install fonts-play" >&2; exit 1; }
done
command -v lame >/dev/null || { echo "missing lame: apt-get install lame" >&2; exit 1; }
command -v pngquant >/dev/null || { echo "missing pngquant: apt-get install pngquant" >&2; exit 1; }
command -v zopflipng >/dev/null || { echo "missing zopflipng: apt-get install zopfli" >&2; exit 1; }
"$py" -c 'import cairo' || { echo "missing python3-cairo for $py" >&2; exit 1; }
fc-list | grep -q 'WenQuanYi Micro Hei' || { echo "missing fonts-wqy-microhei" >&2; exit 1; }

rm -rf "$res/ipadhd" "$res/ipad" "$res/iphone" "$res/icons" "$res/audio" "$res/fonts" "$work"
mkdir -p "$res/fonts" "$work"

pictures=$("$py" "$here/pictures.py" "$res")
sounds=$("$py" "$here/sounds.py" "$res" "$work")

# The game's one font: Play Regular, under the SIL Open Font License 1.1.
cp /usr/share/fonts/truetype/play/Play-Regular.ttf "$res/fonts/space.ttf"
{
  echo "fonts/space.ttf is a copy of Play-Regular.ttf from Debian's fonts-play package,"
  echo "unchanged apart from its file name. Its copyright and licence follow."
  echo
  cat /usr/share/doc/fonts-play/copyright
} > "$res/fonts/OFL.txt"

{
  echo "# Every file the game loads by name, made by tools/assets/generate.sh (do not edit)."
  echo "# name  folders  size"
  echo "#   folders: ipadhd,ipad,iphone = one copy in each picture folder (ipadhd at twice,"
  echo "#   iphone at half the pixel size); . = resources/ itself. size: ipad pixels (= points),"
  echo "#   - for non-pictures."
  echo "$pictures"
  echo "$sounds"
  echo "fonts/space.ttf . -"
} > "$res/MANIFEST"

rm -rf "$work"
echo "resources regenerated: $(grep -vc '^#' "$res/MANIFEST") entries, $(du -sh "$res" | cut -f1)"
