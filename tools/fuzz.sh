#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-fuzz and runs each for a bounded time.
#   tools/fuzz.sh          each target for 20 seconds (what CI runs)
#   tools/fuzz.sh 600      each target for ten minutes
# Inputs that reach new code are kept in build-fuzz/corpus/<target> and feed
# the next run; a crash, a leak or a hang stops the target, leaves the input in
# build-fuzz/findings/<target>/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
build=build-fuzz
targets=(database database_contents configuration command_line)

tools/install-deps.sh
cmake -S . -B "$build" -DQUARNEX_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUARNEX_TESTS=OFF -DQUARNEX_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${targets[@]/%/_fuzzer}" >/dev/null

root=$(pwd)
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1"
# The targets' scratch directories; a crashed target can't remove its own.
export TMPDIR="$root/$build/tmp"
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"

failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  mkdir -p "$corpus" "$findings"
  dictionary=()
  [ -f "fuzz/$target.dict" ] && dictionary=(-dict="fuzz/$target.dict")
  echo "== $target: $seconds s"
  # -timeout lies above the command-line target's own limit for its child.
  if ! "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=4096 \
      -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$findings/" "${dictionary[@]}" \
      "$corpus" "fuzz/corpus/$target" >"$build/$target.log" 2>&1; then
    failed+=("$target")
    grep -E -A30 "ERROR|==[0-9]+==|quarnex (ended|exited)" "$build/$target.log" | head -60 || true
    echo "== $target FAILED: the input is in $findings/, the log in $build/$target.log"
  fi
  grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "$build/$target.log" | tr '\n' ' '
  echo
done
rm -rf "$TMPDIR"

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing found problems in: ${failed[*]}"
  exit 1
fi
echo "fuzzing: no crash, leak or hang in ${#targets[@]} targets"
