#!/usr/bin/env bash
# Builds the fuzzers with clang and runs each one over its seed corpus.
#   tests/fuzz/run_fuzzers.sh BUILD_DIR [libFuzzer options...]
# With no options each fuzzer makes a short, bounded run (-runs=20000);
# for a long run pass e.g. -max_total_time=1800. New inputs go to
# BUILD_DIR/corpus/<fuzzer> (kept between runs, never into the source tree);
# a crashing input is saved in BUILD_DIR/crashes/.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: run_fuzzers.sh BUILD_DIR [libFuzzer options...]}
shift
options=("$@")
[ ${#options[@]} -eq 0 ] && options=(-runs=20000)

cxx=${FLAK_FUZZ_CXX:-$(command -v clang++ || command -v clang++-14 || true)}
if [ -z "$cxx" ]; then echo "fuzz: no clang++ found (install clang and libclang-rt-14-dev)" >&2; exit 1; fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug >"$build.configure.log" 2>&1 ||
    { cat "$build.configure.log"; exit 1; }
fi
cmake --build "$build" -j"${FLAK_FUZZ_JOBS:-4}" >"$build.build.log" 2>&1 || { cat "$build.build.log"; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
mkdir -p "$build/crashes"
status=0
for pair in profile_fuzzer:profile script_fuzzer:script; do
  fuzzer=${pair%%:*}
  seeds=$here/corpus/${pair##*:}
  work=$build/corpus/$fuzzer
  mkdir -p "$work"
  echo "== $fuzzer ${options[*]}"
  if ! "$build/$fuzzer" "${options[@]}" -artifact_prefix="$build/crashes/$fuzzer-" "$work" "$seeds" 2>"$build/$fuzzer.log"; then
    status=1
    tail -n 60 "$build/$fuzzer.log"
  fi
  # libFuzzer's closing line: "Done N runs in S second(s)".
  grep -E '^Done [0-9]+ runs' "$build/$fuzzer.log" || true
done
exit $status
