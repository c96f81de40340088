#!/usr/bin/env bash
# The seeded wave on arm64: the libraries (cached, tools/arm64/build_libs.sh),
# the headless game and its determinism test cross-compiled with Debian's
# g++-aarch64-linux-gnu, run under Debian's qemu-user. It must print the
# same pinned hash as the desktop and wasm builds.
# Usage: tools/arm64/check.sh BUILD_DIR [CMAKE_OPTION...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib_build.sh"
build=$(flak_build_dir_arg "$0" "$@")
shift
prefix=$("$here/build_libs.sh" | tail -1)
flak_configure_against "$prefix" "$build" arm64 cmake -S "$flak_project_root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$here/toolchain.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFLAK_DETERMINISM_ONLY=ON \
  "-DCMAKE_FIND_ROOT_PATH=$prefix" "-DCMAKE_PREFIX_PATH=$prefix" "$@"
cmake --build "$build" -j"${FLAK_JOBS:-$(nproc 2>/dev/null || echo 2)}" --target test_determinism
# The hash as arm64 printed it, and the verdict; the whole output on a failure.
rc=0
ctest --test-dir "$build" --timeout 600 -V >"$build/test.log" 2>&1 || rc=1
grep -E "hashes to|tests passed" "$build/test.log" || true
[ $rc -eq 0 ] || cat "$build/test.log"
exit $rc
