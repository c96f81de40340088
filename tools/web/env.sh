#!/usr/bin/env bash
# The environment Debian's Emscripten needs here, sourced by the web build's
# scripts. Debian ships its compiler cache frozen and read-only, so we work
# on our own writable copy of it (outside the source tree), and node has to
# be told where Debian keeps the modules the compiler's JavaScript uses.
flak_web_cache_root() {
  echo "${FLAK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/flak/web}"
}

flak_web_env() {
  local root em_version cache config
  root=$(flak_web_cache_root)
  if [ ! -f /usr/share/emscripten/emscripten-version.txt ]; then
    echo "flak: Debian's emscripten is not installed" >&2
    return 1
  fi
  em_version=$(dpkg-query -W -f='${Version}' emscripten 2>/dev/null || cat /usr/share/emscripten/emscripten-version.txt)
  cache="$root/emcache-${em_version//[^A-Za-z0-9.+_-]/_}"
  config="$root/emscripten-${em_version//[^A-Za-z0-9.+_-]/_}.config"
  mkdir -p "$root" || return 1
  if [ ! -f "$cache/.copied" ]; then
    rm -rf "$cache"
    echo "flak: making a writable copy of Emscripten's library cache in $cache"
    # Hard links where the cache shares a file system with /usr (fast, no
    # space); Emscripten only ever adds files to its cache.
    cp -al /usr/share/emscripten/cache "$cache" 2>/dev/null || cp -a /usr/share/emscripten/cache "$cache" || return 1
    rm -f "$cache/cache.lock"
    touch "$cache/.copied"
  fi
  if [ ! -f "$config" ]; then
    # Debian's own settings with the cache unfrozen and moved.
    sed -e '/^FROZEN_CACHE/d' -e '/^CACHE *=/d' /usr/share/emscripten/.emscripten >"$config.tmp" || return 1
    printf "\nFROZEN_CACHE = False\nCACHE = '%s'\n" "$cache" >>"$config.tmp"
    mv "$config.tmp" "$config"
  fi
  export EM_CONFIG="$config"
  export EM_CACHE="$cache"
  export NODE_PATH="/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}"
  # Emscripten's output of this version predates node's own fetch; with it
  # on, node tries to fetch the wasm file instead of reading it.
  export FLAK_NODE_FLAGS="--no-experimental-fetch"
}
