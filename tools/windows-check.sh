#!/usr/bin/env bash
# Compiles every source of the program for Windows x64 with the mingw-w64
# cross compiler, against the API's public headers, for the newest and the
# oldest API release. Nothing is linked: the API's storage is not built for
# Windows here, so this only shows that the program's sources stay portable.
set -euo pipefail
cd "$(dirname "$0")/.."
# The cross compiler's posix thread model: its win32 model has no std::thread,
# which the statistics' workers use and every Windows compiler of today has.
cxx=${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for release in 2025 2016; do
  echo "== windows-check: quarnex/*.cpp for release $release"
  mkdir -p "$out/$release/quarnex"
  printf '%s\n' quarnex/*.cpp | xargs -P "$(nproc)" -I{} \
    "$cxx" -std=c++17 -Wall -Wextra -DQUARNEX_API_RELEASE="$release" -Iodb -Iquarnex \
      -c {} -o "$out/$release/{}.o"
done
