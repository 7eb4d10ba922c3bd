#!/usr/bin/env bash
# Every test: the default build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the tests that read databases under
# ThreadSanitizer, and the builds for older API releases.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# (release builds) cmake arguments up to an optional "--", ctest arguments after
# it; $targets, when set, limits the build to those targets.
run_suite() {  # name, extra cmake arguments... [-- ctest arguments...]
  local dir=$1; shift
  local cmake_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  echo "== $dir: configure and build"
  cmake -S . -B "$dir" "${cmake_args[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs" ${targets:+--target $targets} >/dev/null
  echo "== $dir: tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUARNEX_SANITIZE=ON -DQUARNEX_BENCH=OFF
# The layer reads the next field output on a worker thread: the tests that
# read databases, the layer's and the end-to-end ones, under ThreadSanitizer.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 targets="odb_tests e2e_tests" \
  run_suite build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEX_THREAD_SANITIZE=ON -DQUARNEX_BENCH=OFF \
  -- -E _NOT_BUILT

# --- API releases and Windows (release builds) ---
# The oldest release runs the whole suite; 2017 and 2018 build the program's
# tests and run those that depend on the release (named *Release*, see
# tests/CMakeLists.txt). The API's own tests don't depend on it.
run_suite build-2016 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEX_API_RELEASE=2016 -DQUARNEX_BENCH=OFF
for release in 2017 2018; do
  targets="unit_tests e2e_tests" run_suite "build-$release" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUARNEX_API_RELEASE="$release" -DQUARNEX_BENCH=OFF -- -R Release --no-tests=error
done
tools/windows-check.sh
# --- end of release builds ---
tools/fuzz.sh 20  # (reliability) each fuzz target for 20 s; a crash, leak or hang fails
tools/damage.sh 2000 "$jobs" 1  # (reliability) damaged copies of real databases, fixed seed
bench/run.sh --smoke  # (benchmark) a small database, seconds: keeps the benchmark building and running
