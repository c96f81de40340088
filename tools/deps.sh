#!/usr/bin/env bash
# Installs what Flak builds, runs and tests with, from Debian's packages,
# when something is missing. Sourced by ./play and ./check.
# Box2D is compiled by the project from Debian's source package (dpkg-dev
# unpacks it; tools/box2d_source.sh).
flak_packages_build=(cmake make g++ pkg-config dpkg-dev libsdl2-dev libsdl2-image-dev
  libsdl2-ttf-dev libsdl2-mixer-dev openjdk-17-jdk-headless xdg-utils)
flak_packages_test=(clang-format libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth valgrind clang libclang-rt-14-dev
  openbox xdotool)

# The web version: Debian's Emscripten, the source-package tools that fetch
# the libraries' sources, GoogleTest's sources (its tests are compiled to
# wasm too), and the browser its test drives.
flak_packages_web=(emscripten dpkg-dev googletest python3 chromium)

# The determinism check on arm64: Debian's cross compiler and user-mode
# emulator, and GoogleTest's sources to compile for it.
flak_packages_arm64=(g++-aarch64-linux-gnu qemu-user googletest dpkg-dev)

flak_install_missing() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "flak: installing ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
      echo "flak: please install as root: apt-get install -y ${missing[*]}" >&2; return 1
    fi
  fi
  $sudo apt-get update -q || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

flak_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  [ "$n" -gt 16 ] && n=16
  echo "$n"
}

if [ -z "${JAVA_HOME:-}" ] && [ -d /usr/lib/jvm/java-17-openjdk-amd64 ]; then
  export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
fi

# npm, which comes with node from most places; Debian's own is a package
# of its own.
flak_need_npm() {
  command -v npm >/dev/null 2>&1 || flak_install_missing nodejs npm
}

# The browser test's npm packages, exactly as package-lock.json pins them,
# when they are missing or the lock changed.
flak_npm_ci() {
  local dir=$1
  if [ ! -f "$dir/node_modules/.package-lock.json" ] || ! cmp -s "$dir/package-lock.json" "$dir/node_modules/.flak-lock"; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error) || return 1
    cp "$dir/package-lock.json" "$dir/node_modules/.flak-lock"
  fi
}
