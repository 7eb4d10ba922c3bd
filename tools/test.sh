#!/usr/bin/env bash
# Every test: the default build, the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, the tests that read databases under
# ThreadSanitizer, and the builds for older API releases. Every suite runs even
# when an earlier one failed; the summary at the end names each suite's
# verdict, and the script fails when any suite did.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
verdicts=()
failures=0

record() {  # suite name, its exit status
  if [ "$2" -eq 0 ]; then
    verdicts+=("passed: $1")
  else
    verdicts+=("FAILED: $1 (status $2)")
    failures=$((failures + 1))
    echo "== $1: FAILED (status $2)"
  fi
}

suite() {  # name, command...
  local name=$1; shift
  echo "== $name"
  "$@"
  record "$name" $?
}

# cmake arguments up to an optional "--", ctest arguments after
# it; $targets, when set, limits the build to those targets.
build_and_test() {  # build directory, extra cmake arguments... [-- ctest arguments...]
  local dir=$1; shift
  local cmake_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  echo "== $dir: configure and build"
  cmake -S . -B "$dir" "${cmake_args[@]}" >/dev/null || return
  cmake --build "$dir" -j "$jobs" ${targets:+--target $targets} >/dev/null || return
  echo "== $dir: tests"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@")
}

run_suite() {  # as build_and_test; the suite is named after its build directory
  build_and_test "$@"
  record "$1" $?
}

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUARNEX_SANITIZE=ON -DQUARNEX_BENCH=OFF
# The layer reads the next field output on a worker thread: the tests that
# read databases, the layer's and the end-to-end ones, under ThreadSanitizer.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 targets="odb_tests e2e_tests" \
  run_suite build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEX_THREAD_SANITIZE=ON -DQUARNEX_BENCH=OFF \
  -- -E _NOT_BUILT

# API releases and Windows.
# The oldest release runs the whole suite; 2017 and 2018 build the program's
# tests and run those that depend on the release (named *Release*, see
# tests/CMakeLists.txt). The API's own tests don't depend on it.
run_suite build-2016 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEX_API_RELEASE=2016 -DQUARNEX_BENCH=OFF
for release in 2017 2018; do
  targets="unit_tests e2e_tests" run_suite "build-$release" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUARNEX_API_RELEASE="$release" -DQUARNEX_BENCH=OFF -- -R Release --no-tests=error
done
suite windows-check tools/windows-check.sh
suite fuzz tools/fuzz.sh 20  # each fuzz target for 20 s; a crash, leak or hang fails
suite damage tools/damage.sh 2000 "$jobs" 1  # damaged copies of real databases, fixed seed
suite bench-smoke bench/run.sh --smoke  # a small database, seconds: keeps the benchmark building and running
suite install-check tools/install-check.sh  # the install rules, tried in a temporary prefix

echo "== summary"
printf '%s\n' "${verdicts[@]}"
echo "suites: $(( ${#verdicts[@]} - failures )) passed, $failures failed"
[ "$failures" -eq 0 ]
