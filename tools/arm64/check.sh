#!/usr/bin/env bash
# The seeded wave on arm64: the libraries (cached, tools/arm64/build_libs.sh),
# the headless game and its determinism test cross-compiled with Debian's
# g++-aarch64-linux-gnu, run under Debian's qemu-user. It must print the
# same pinned hash as the desktop and wasm builds.
# Usage: tools/arm64/check.sh BUILD_DIR [CMAKE_OPTION...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
[ $# -ge 1 ] || { echo "usage: $0 BUILD_DIR [CMAKE_OPTION...]" >&2; exit 2; }
build=$1
shift
prefix=$("$here/build_libs.sh" | tail -1)
jobs=${FLAK_JOBS:-$(nproc 2>/dev/null || echo 2)}
mkdir -p "$build"
if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$build/.flak-arm64-libs" 2>/dev/null)" != "$prefix" ]; then
  rm -f "$build/CMakeCache.txt"
fi
echo "$prefix" >"$build/.flak-arm64-libs"
if ! cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DFLAK_DETERMINISM_ONLY=ON "-DCMAKE_FIND_ROOT_PATH=$prefix" "-DCMAKE_PREFIX_PATH=$prefix" "$@" \
  >"$build/configure.log" 2>&1; then
  cat "$build/configure.log" >&2
  exit 1
fi
cmake --build "$build" -j"$jobs" --target test_determinism
# The hash as arm64 printed it, and the verdict; the whole output on a failure.
rc=0
ctest --test-dir "$build" --timeout 600 -V >"$build/test.log" 2>&1 || rc=1
grep -E "hashes to|tests passed" "$build/test.log" || true
[ $rc -eq 0 ] || cat "$build/test.log"
exit $rc
