#!/usr/bin/env bash
# Installs the program as a user would: a minimal build of the program alone
# (no tests, no benchmark), `cmake --install --prefix` into a temporary
# directory, then the installed binary run on the example database with the
# build tree gone. Its output, status and result files must be the bytes of
# the build's own run. Any difference, or anything missing, fails.
# Usage: tools/install-check.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source=$(pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {  # message
  echo "install-check: $1" >&2
  exit 1
}

echo "== install-check: minimal build into a temporary directory"
cmake -S "$source" -B "$work/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARNEX_TESTS=OFF -DQUARNEX_BENCH=OFF >/dev/null
cmake --build "$work/build" -j "$(nproc)" --target quarnex make_example >/dev/null
cmake --install "$work/build" --prefix "$work/prefix" >/dev/null

prefix="$work/prefix"
[ -x "$prefix/bin/quarnex" ] || fail "no executable bin/quarnex under the prefix"
[ -d "$prefix/share/doc/quarnex" ] || fail "no share/doc/quarnex/ under the prefix"
for doc in README.md docs/*.md; do
  cmp -s "$doc" "$prefix/share/doc/quarnex/$doc" || fail "share/doc/quarnex/$doc is not $doc"
done

run() {  # binary, directory: the example run, its output kept beside it
  mkdir "$2"
  "$work/build/make_example" "$2" >/dev/null
  local status=0
  (cd "$2" && "$1" -odb example.odb -config example.cfg >stdout 2>stderr) || status=$?
  echo "$status" >"$2/status"
}

run "$work/build/quarnex" "$work/from-build"
# The installed program must need nothing of the build tree.
mv "$work/build/make_example" "$work/make_example"
rm -rf "$work/build"
mkdir "$work/build"
mv "$work/make_example" "$work/build/make_example"
run "$prefix/bin/quarnex" "$work/installed"

[ "$(cat "$work/from-build/status")" = 0 ] || fail "the build's run ended with status $(cat "$work/from-build/status")"
[ -s "$work/from-build/params.txt" ] || fail "the build's run wrote no params.txt lines"
for file in status stdout stderr params.txt paramsdone.txt; do
  cmp "$work/from-build/$file" "$work/installed/$file" >&2 || fail "the installed program's $file differs from the build's"
done
echo "== install-check: bin/quarnex and share/doc/quarnex/ installed; the installed run matches the build's ($(wc -l <"$work/installed/params.txt") lines)"
