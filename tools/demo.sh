#!/usr/bin/env bash
# Runs quarnex on the example database in a fresh demo/ directory and shows
# what it printed and the two result files. Usage: tools/demo.sh BUILD_DIR
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: tools/demo.sh BUILD_DIR" >&2; exit 2; }
build=$(cd "$1" && pwd)
cd "$(dirname "$0")/.."

rm -rf demo
mkdir demo
cd demo
"$build/make_example" .

show() {  # file
  echo
  if [ -f "$1" ]; then
    echo "== $1 ($(wc -l < "$1") lines)"
    cat "$1"
  else
    echo "== $1: not written"
  fi
}

echo "== quarnex -odb example.odb -config example.cfg   (in $(pwd))"
status=0
"$build/quarnex" -odb example.odb -config example.cfg || status=$?
echo "== exit status: $status"
for file in example.cfg params.txt paramsdone.txt; do show "$file"; done
exit "$status"
