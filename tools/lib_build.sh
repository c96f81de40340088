#!/usr/bin/env bash
# The steps the web and the arm64 library builds share, sourced by
# tools/web/build_libs.sh and tools/arm64/build_libs.sh (the builds of the
# libraries from Debian's source packages, cached outside the source tree)
# and by tools/web/build.sh and tools/arm64/check.sh (the project configured
# against them).
#
# A library build sets these, then calls flak_libs_start,
# flak_libs_build_all and flak_libs_finish:
#   flak_libs_label      "web" or "arm64", in the messages
#   flak_libs_for        "for the web", "for arm64", in a failed step's message
#   flak_libs_root       the cache folder; libs-KEY/ and src-KEY/ go in it
#   flak_libs_packages   Debian's source packages to build from
#   flak_libs_compiler   the compiler as NAME=VERSION (part of the key)
#   flak_libs_recipe     the files whose change builds afresh (the scripts,
#                        a toolchain file); this file is always one of them
#   flak_libs_cmake      the configure command: (cmake) or (emcmake cmake)
#   flak_libs_options    CMake options every library is configured with
#                        (beside the build type, the prefix and static only)
# flak_libs_start sets flak_libs_prefix and, when a finished build is in the
# cache, prints it and ends the calling script.

flak_lib_build_file="${BASH_SOURCE[0]}"
source "$(dirname "$flak_lib_build_file")/debian_source.sh"
# The project's own folder (this file is in its tools/).
flak_project_root=$(cd "$(dirname "$flak_lib_build_file")/.." && pwd)

# flak_build_dir_arg SCRIPT ARG...: the build folder a project build script
# is given first; without one, its usage (and the script ends with status 2).
flak_build_dir_arg() {
  [ $# -ge 2 ] || { echo "usage: $1 BUILD_DIR [CMAKE_OPTION...]" >&2; exit 2; }
  echo "$2"
}

flak_libs_start() {
  local p v key d
  mkdir -p "$flak_libs_root" || exit 1
  flak_libs_jobs=${FLAK_JOBS:-$(nproc 2>/dev/null || echo 2)}
  flak_debian_source_setup
  flak_libs_versions=()
  for p in "${flak_libs_packages[@]}"; do
    v=$(flak_debian_source_version "$p") || exit 1
    flak_libs_versions+=("$p=$v")
  done
  # The key: the packages' versions, the compiler's and the recipe, so a new
  # Debian version of any of them (or a change to the scripts) builds afresh.
  key=$( (printf '%s\n' "${flak_libs_versions[@]}" "$flak_libs_compiler"
    cat "${flak_libs_recipe[@]}" "$flak_lib_build_file") | sha256sum | cut -c1-16)
  flak_libs_prefix="$flak_libs_root/libs-$key"
  flak_libs_src="$flak_libs_root/src-$key"
  flak_libs_logs="$flak_libs_prefix/logs"

  # One build at a time per cache (the lock is held until the script ends).
  exec 9>"$flak_libs_root/build.lock"
  flock 9
  # Builds cut short, and the sources they left, go; finished builds of other
  # versions stay for other checkouts.
  for d in "$flak_libs_root"/libs-* "$flak_libs_root"/src-*; do
    [ -d "$d" ] && [ ! -f "$d/.complete" ] && [ "$d" != "$flak_libs_prefix" ] && rm -rf "$d"
  done
  if [ -f "$flak_libs_prefix/.complete" ]; then
    echo "flak: $flak_libs_label libraries from the cache (${flak_libs_versions[*]})" >&2
    echo "$flak_libs_prefix"
    exit 0
  fi

  echo "flak: building the $flak_libs_label libraries (${flak_libs_versions[*]}); a few minutes, once" >&2
  flak_libs_started=$(date +%s)
  rm -rf "$flak_libs_prefix" "$flak_libs_src"
  mkdir -p "$flak_libs_src" "$flak_libs_logs" || exit 1
  flak_debian_source_fetch "$flak_libs_src" "${flak_libs_packages[@]}" >"$flak_libs_logs/source.log" 2>&1 || {
    cat "$flak_libs_logs/source.log" >&2
    exit 1
  }
  flak_libs_common=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_C_FLAGS_RELEASE=-O2 -DNDEBUG"
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" "-DCMAKE_INSTALL_PREFIX=$flak_libs_prefix"
    "-DCMAKE_FIND_ROOT_PATH=$flak_libs_prefix" "-DCMAKE_PREFIX_PATH=$flak_libs_prefix"
    -DBUILD_SHARED_LIBS=OFF -Wno-dev "${flak_libs_options[@]}")
}

# flak_libs_build NAME SOURCE-PACKAGE CMAKE-OPTION...: configure, build,
# install; the log stays in the prefix, and is printed when the step fails.
flak_libs_build() {
  local name=$1 pkg=$2 s
  shift 2
  s=$(find "$flak_libs_src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-[0-9]*" | head -1)
  [ -n "$s" ] || { echo "flak: no source folder for $pkg" >&2; return 1; }
  if ! { "${flak_libs_cmake[@]}" -S "$s" -B "$flak_libs_src/build-$name" "${flak_libs_common[@]}" "$@" &&
    cmake --build "$flak_libs_src/build-$name" -j"$flak_libs_jobs" &&
    cmake --install "$flak_libs_src/build-$name"; } >"$flak_libs_logs/$name.log" 2>&1; then
    echo "flak: building $name $flak_libs_for failed; its log:" >&2
    tail -40 "$flak_libs_logs/$name.log" >&2
    return 1
  fi
  echo "flak:   $name built" >&2
}

# flak_libs_wait PID...: waits for every build started in the background and
# ends the script if any failed (after all of them are done).
flak_libs_wait() {
  local ok=0 pid
  for pid in "$@"; do wait "$pid" || ok=1; done
  [ $ok -eq 0 ] || exit 1
}

# flak_libs_build_all SDL-OPTION...: builds every one of flak_libs_packages,
# SDL with the options given. Stage one is what depends on nothing of ours,
# side by side (SDL's configure step is most of the time); stage two the SDL
# companions. The dfsg tarballs carry no bundled libraries, but the built-in
# decoders (stb_image for PNG, dr_mp3 for MP3) are part of the libraries
# themselves.
flak_libs_build_all() {
  local pids=() sdl=("-DSDL2_DIR=$flak_libs_prefix/lib/cmake/SDL2")
  flak_libs_build sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF "$@" &
  pids+=($!)
  flak_libs_build freetype freetype -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE -DFT_DISABLE_PNG=TRUE \
    -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE &
  pids+=($!)
  flak_libs_wait "${pids[@]}"

  pids=()
  flak_libs_build sdl2_image libsdl2-image "${sdl[@]}" -DSDL2IMAGE_VENDORED=ON -DSDL2IMAGE_SAMPLES=OFF \
    -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF \
    -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF &
  pids+=($!)
  flak_libs_build sdl2_ttf libsdl2-ttf "${sdl[@]}" "-Dfreetype_DIR=$flak_libs_prefix/lib/cmake/freetype" \
    -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF &
  pids+=($!)
  if [[ " ${flak_libs_packages[*]} " == *" libsdl2-mixer "* ]]; then
    flak_libs_build sdl2_mixer libsdl2-mixer "${sdl[@]}" -DSDL2MIXER_VENDORED=ON -DSDL2MIXER_SAMPLES=OFF \
      -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF \
      -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
      -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_WAVE=ON &
    pids+=($!)
  fi
  flak_libs_wait "${pids[@]}"
}

# Marks the build finished (the sources go) and prints the prefix.
flak_libs_finish() {
  printf '%s\n' "${flak_libs_versions[@]}" "$flak_libs_compiler" >"$flak_libs_prefix/versions.txt"
  rm -rf "$flak_libs_src"
  touch "$flak_libs_prefix/.complete"
  echo "flak: $flak_libs_label libraries built in $(($(date +%s) - flak_libs_started)) s" >&2
  echo "$flak_libs_prefix"
}

# flak_configure_against PREFIX BUILD_DIR TAG CONFIGURE-COMMAND...: runs the
# project's configure command (which names PREFIX to CMake) in BUILD_DIR. The
# libraries' folders are remembered in CMake's cache (SDL2_DIR and the like),
# so a build tree made against other libraries starts its cache afresh
# (BUILD_DIR/.flak-TAG-libs names the ones it was made with). The configure
# log is printed when it fails.
flak_configure_against() {
  local prefix=$1 build=$2 tag=$3
  shift 3
  mkdir -p "$build" || return 1
  if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$build/.flak-$tag-libs" 2>/dev/null)" != "$prefix" ]; then
    rm -f "$build/CMakeCache.txt"
  fi
  echo "$prefix" >"$build/.flak-$tag-libs"
  if ! "$@" >"$build/configure.log" 2>&1; then
    cat "$build/configure.log" >&2
    return 1
  fi
}
