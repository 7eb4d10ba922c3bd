#!/usr/bin/env bash
# Installs the Debian packages that are missing, of those the program needs to
# build (`--demo`: all that `make demo` needs) or, without an argument, of
# those the tests, the fuzz targets, the Windows check and the benchmark need
# besides. Usage: tools/install-deps.sh [--demo]
set -euo pipefail

packages=(cmake make g++ libhdf5-dev)
case "${1:-}" in
  --demo) ;;
  "") packages+=(libgtest-dev hdf5-tools python3-h5py python3-numpy
                 clang libclang-rt-14-dev g++-mingw-w64-x86-64 time) ;;
  *) echo "usage: tools/install-deps.sh [--demo]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
