#!/usr/bin/env bash
# Prints the folder of Box2D's sources (Debian's source package, unpacked
# once into the cache outside the source tree). The project compiles Box2D
# itself on every target, with the game's own arithmetic settings, so that
# a world steps to the same bits on x86-64, arm64 and in wasm; Debian's
# binary packages differ between machine kinds. CMake runs this at
# configure time.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/debian_source.sh"
root="$(flak_cache_root)/src"
mkdir -p "$root"
exec 9>"$root/box2d.lock"
flock 9
# A finished unpack is used as it is: configuring needs no network.
for d in "$root"/box2d-*/; do
  if [ -f "$d/.complete" ]; then
    echo "${d%/}/box2d"
    exit 0
  fi
done
if ! command -v dpkg-source >/dev/null 2>&1; then
  echo "flak: dpkg-dev is needed to unpack Box2D's source package (apt-get install dpkg-dev)" >&2
  exit 1
fi
flak_debian_source_setup
version=$(flak_debian_source_version box2d)
dest="$root/box2d-$version"
rm -rf "$dest" "$dest.tmp"
log="$root/box2d-$version.log"
if ! flak_debian_source_fetch "$dest.tmp" box2d >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
src=$(find "$dest.tmp" -maxdepth 1 -mindepth 1 -type d -name 'box2d-[0-9]*' | head -1)
[ -n "$src" ] && [ -f "$src/include/box2d/box2d.h" ] || { echo "flak: no Box2D sources in $dest.tmp" >&2; exit 1; }
mkdir -p "$dest"
mv "$src" "$dest/box2d"
rm -rf "$dest.tmp"
touch "$dest/.complete"
echo "flak: Box2D's sources ($version) unpacked into $dest" >&2
echo "$dest/box2d"
