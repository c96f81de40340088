#!/usr/bin/env bash
# Builds the libraries the web version links (SDL2, SDL2_image, SDL2_ttf
# with freetype, SDL2_mixer) for WebAssembly from Debian's own source
# packages, with Debian's Emscripten. The result is cached outside the source
# tree in a folder named after the packages' versions, so a second build, or
# a second checkout, reuses it; a new Debian version of any of them (or a
# change to this script) builds afresh.
#
# Usage: tools/web/build_libs.sh        prints the install prefix last
# Cache: $FLAK_WEB_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/flak/web
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
flak_web_env
root=$(flak_web_cache_root)
jobs=${FLAK_JOBS:-$(nproc 2>/dev/null || echo 2)}

# Box2D is not among them: the project compiles it (third_party/box2d.cmake).
packages=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype)

# Debian's source packages, through the private apt setup of
# tools/debian_source.sh.
source "$here/../debian_source.sh"
flak_debian_source_setup

versions=()
for p in "${packages[@]}"; do
  v=$(flak_debian_source_version "$p")
  versions+=("$p=$v")
done
em_version=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || cat /usr/share/emscripten/emscripten-version.txt)
key=$( (printf '%s\n' "${versions[@]}" "emscripten=$em_version"; cat "$0") | sha256sum | cut -c1-16)
prefix="$root/libs-$key"

exec 9>"$root/build.lock"
flock 9
# Builds cut short, and the sources they left, go; finished builds of other
# versions stay for other checkouts.
for d in "$root"/libs-* "$root"/src-*; do
  [ -d "$d" ] && [ ! -f "$d/.complete" ] && [ "$d" != "$prefix" ] && rm -rf "$d"
done
if [ -f "$prefix/.complete" ]; then
  echo "flak: web libraries from the cache (${versions[*]})" >&2
  echo "$prefix"
  exit 0
fi

echo "flak: building the web libraries (${versions[*]}); a few minutes, once" >&2
start=$(date +%s)
rm -rf "$prefix" "$root/src-$key"
src="$root/src-$key"
logs="$prefix/logs"
mkdir -p "$src" "$logs"
flak_debian_source_fetch "$src" "${packages[@]}" >"$logs/source.log" 2>&1 || {
  cat "$logs/source.log" >&2
  exit 1
}
srcdir() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

common=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
  "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix" "-DCMAKE_PREFIX_PATH=$prefix"
  -DBUILD_SHARED_LIBS=OFF -Wno-dev)

# build NAME SOURCE-PACKAGE CMAKE-OPTIONS...: configure, build, install; the
# log stays in the prefix, and is printed when the step fails.
build() {
  local name=$1 pkg=$2
  shift 2
  local s
  s=$(srcdir "$pkg")
  [ -n "$s" ] || { echo "flak: no source folder for $pkg" >&2; return 1; }
  if ! { emcmake cmake -S "$s" -B "$src/build-$name" "${common[@]}" "$@" &&
    cmake --build "$src/build-$name" -j"$jobs" && cmake --install "$src/build-$name"; } >"$logs/$name.log" 2>&1; then
    echo "flak: building $name for the web failed; its log:" >&2
    tail -40 "$logs/$name.log" >&2
    return 1
  fi
  echo "flak:   $name built" >&2
}

# Waits for every build started in the background; false if any failed.
wait_all() {
  local ok=0 pid
  for pid in "$@"; do wait "$pid" || ok=1; done
  return $ok
}

# Stage one: what depends on nothing of ours, side by side (SDL's configure
# step is most of the time).
build sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF &
pids=($!)
build freetype freetype -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
  -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE &
pids+=($!)
wait_all "${pids[@]}" || exit 1

# Stage two: the SDL companions. The dfsg tarballs carry no bundled
# libraries, but the built-in decoders (stb_image for PNG, dr_mp3 for MP3)
# are part of the libraries themselves.
sdl=("-DSDL2_DIR=$prefix/lib/cmake/SDL2")
build sdl2_image libsdl2-image "${sdl[@]}" -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF &
pids=($!)
build sdl2_ttf libsdl2-ttf "${sdl[@]}" "-Dfreetype_DIR=$prefix/lib/cmake/freetype" -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF &
pids+=($!)
build sdl2_mixer libsdl2-mixer "${sdl[@]}" -DSDL2MIXER_VENDORED=ON -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON &
pids+=($!)
wait_all "${pids[@]}" || exit 1

printf '%s\n' "${versions[@]}" "emscripten=$em_version" >"$prefix/versions.txt"
rm -rf "$src"
touch "$prefix/.complete"
echo "flak: web libraries built in $(($(date +%s) - start)) s" >&2
echo "$prefix"
