#!/usr/bin/env bash
# Builds the libraries the web version links (SDL2, SDL2_image, SDL2_ttf
# with freetype, SDL2_mixer) for WebAssembly from Debian's own source
# packages, with Debian's Emscripten. The result is cached outside the source
# tree in a folder named after the packages' versions, so a second build, or
# a second checkout, reuses it; a new Debian version of any of them (or a
# change to these scripts) builds afresh. The steps are tools/lib_build.sh's.
#
# Usage: tools/web/build_libs.sh        prints the install prefix last
# Cache: $FLAK_WEB_CACHE, else ${XDG_CACHE_HOME:-~/.cache}/flak/web
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/env.sh"
source "$here/../lib_build.sh"
flak_web_env

flak_libs_label=web
flak_libs_for="for the web"
flak_libs_root=$(flak_web_cache_root)
# Box2D is not among them: the project compiles it (third_party/box2d.cmake).
flak_libs_packages=(libsdl2 libsdl2-image libsdl2-ttf libsdl2-mixer freetype)
flak_libs_compiler="emscripten=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null ||
  cat /usr/share/emscripten/emscripten-version.txt)"
flak_libs_recipe=("$0")
flak_libs_cmake=(emcmake cmake)
flak_libs_options=()
flak_libs_start
flak_libs_build_all
flak_libs_finish
