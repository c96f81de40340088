#!/usr/bin/env bash
# Builds the web version: the libraries (cached, tools/web/build_libs.sh),
# then this project configured with Emscripten's toolchain.
# Usage: tools/web/build.sh BUILD_DIR [CMAKE_OPTION...]; the page ends up in
# BUILD_DIR/site.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib_build.sh"
build=$(flak_build_dir_arg "$0" "$@")
shift
source "$here/env.sh"
flak_web_env
prefix=$("$here/build_libs.sh" | tail -1)
flak_configure_against "$prefix" "$build" web emcmake cmake -S "$flak_project_root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_FIND_ROOT_PATH=$prefix" "-DCMAKE_PREFIX_PATH=$prefix" "$@"
cmake --build "$build" -j"${FLAK_JOBS:-$(nproc 2>/dev/null || echo 2)}"
