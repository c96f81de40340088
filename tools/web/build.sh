#!/usr/bin/env bash
# Builds the web version: the libraries (cached, tools/web/build_libs.sh),
# then this project configured with Emscripten's toolchain.
# Usage: tools/web/build.sh BUILD_DIR [CMAKE_OPTION...]; the page ends up in
# BUILD_DIR/site.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [CMAKE_OPTION...]" >&2; exit 2; }
build=$1
shift
source "$here/env.sh"
flak_web_env
prefix=$("$here/build_libs.sh" | tail -1)
jobs=${FLAK_JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$build"
# The libraries' folders are remembered in CMake's cache (SDL2_DIR and the
# like); a build tree made against other versions starts its cache afresh.
if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$build/.flak-web-libs" 2>/dev/null)" != "$prefix" ]; then
  rm -f "$build/CMakeCache.txt"
fi
echo "$prefix" >"$build/.flak-web-libs"
if ! emcmake cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_FIND_ROOT_PATH=$prefix" "-DCMAKE_PREFIX_PATH=$prefix" "$@" >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  exit 1
fi
cmake --build "$build" -j"$jobs"
