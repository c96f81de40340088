#!/usr/bin/env bash
# Builds the libraries the headless game links (SDL2, SDL2_image, SDL2_ttf
# with freetype) for arm64 from Debian's own source packages, with Debian's
# cross compiler, as static libraries with no window or sound system (the
# determinism check draws nothing on screen). Cached outside the source tree
# in a folder named after the packages' versions, the compiler's and this
# script, like the web libraries.
# Usage: tools/arm64/build_libs.sh        prints the install prefix last
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../debian_source.sh"
root="$(flak_cache_root)/arm64"
mkdir -p "$root"
jobs=${FLAK_JOBS:-$(nproc 2>/dev/null || echo 2)}
packages=(libsdl2 libsdl2-image libsdl2-ttf freetype)

flak_debian_source_setup
versions=()
for p in "${packages[@]}"; do
  v=$(flak_debian_source_version "$p")
  versions+=("$p=$v")
done
cc_version=$(aarch64-linux-gnu-g++ -dumpfullversion)
key=$( (printf '%s\n' "${versions[@]}" "g++-aarch64=$cc_version"; cat "$0" "$here/toolchain.cmake") | sha256sum | cut -c1-16)
prefix="$root/libs-$key"

exec 9>"$root/build.lock"
flock 9
for d in "$root"/libs-* "$root"/src-*; do
  [ -d "$d" ] && [ ! -f "$d/.complete" ] && [ "$d" != "$prefix" ] && rm -rf "$d"
done
if [ -f "$prefix/.complete" ]; then
  echo "flak: arm64 libraries from the cache (${versions[*]})" >&2
  echo "$prefix"
  exit 0
fi

echo "flak: building the arm64 libraries (${versions[*]}); a few minutes, once" >&2
start=$(date +%s)
src="$root/src-$key"
logs="$prefix/logs"
rm -rf "$prefix" "$src"
mkdir -p "$src" "$logs"
flak_debian_source_fetch "$src" "${packages[@]}" >"$logs/source.log" 2>&1 || {
  cat "$logs/source.log" >&2
  exit 1
}
srcdir() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

common=(-DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG"
  "-DCMAKE_INSTALL_PREFIX=$prefix" "-DCMAKE_FIND_ROOT_PATH=$prefix" "-DCMAKE_PREFIX_PATH=$prefix"
  -DBUILD_SHARED_LIBS=OFF -Wno-dev)

build() {
  local name=$1 pkg=$2
  shift 2
  local s
  s=$(srcdir "$pkg")
  [ -n "$s" ] || { echo "flak: no source folder for $pkg" >&2; return 1; }
  if ! { cmake -S "$s" -B "$src/build-$name" "${common[@]}" "$@" &&
    cmake --build "$src/build-$name" -j"$jobs" && cmake --install "$src/build-$name"; } >"$logs/$name.log" 2>&1; then
    echo "flak: building $name for arm64 failed; its log:" >&2
    tail -40 "$logs/$name.log" >&2
    return 1
  fi
  echo "flak:   $name built" >&2
}

# SDL with its dummy video driver and no sound or input systems: the
# headless backend uses its surfaces and software renderer only.
off=()
for o in X11 WAYLAND KMSDRM OPENGL OPENGLES VULKAN DIRECTFB RPI VIVANTE OFFSCREEN ALSA PULSEAUDIO PIPEWIRE JACK \
  SNDIO ESD NAS ARTS FUSIONSOUND OSS LIBSAMPLERATE HIDAPI JOYSTICK HAPTIC SENSOR LIBUDEV DBUS IBUS \
  VIRTUAL_JOYSTICK; do
  off+=("-DSDL_$o=OFF")
done
build sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=ON "${off[@]}" &
pids=($!)
build freetype freetype -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
  -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE &
pids+=($!)
ok=0
for pid in "${pids[@]}"; do wait "$pid" || ok=1; done
[ $ok -eq 0 ] || exit 1

sdl=("-DSDL2_DIR=$prefix/lib/cmake/SDL2")
build sdl2_image libsdl2-image "${sdl[@]}" -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF &
pids=($!)
build sdl2_ttf libsdl2-ttf "${sdl[@]}" "-Dfreetype_DIR=$prefix/lib/cmake/freetype" -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF &
pids+=($!)
ok=0
for pid in "${pids[@]}"; do wait "$pid" || ok=1; done
[ $ok -eq 0 ] || exit 1

printf '%s\n' "${versions[@]}" "g++-aarch64=$cc_version" >"$prefix/versions.txt"
rm -rf "$src"
touch "$prefix/.complete"
echo "flak: arm64 libraries built in $(($(date +%s) - start)) s" >&2
echo "$prefix"
