#!/usr/bin/env bash
# Damaged copies of real databases through the built program, release and
# sanitizer builds (tools/damage_loop.py does the damage and the counting).
#   tools/damage.sh                 2000 copies, seed 1, as CI runs it
#   tools/damage.sh 5000 4 7        5000 copies, 4 runs at a time, seed 7
# The seeds: the database of tests/odb/h5py_writer_check.py written by h5py in
# its oldest file format (its default) and in the newest, each in format
# version 2 and 1, and the program's own writer's two seeds of fuzz/corpus.
# Needs build/quarnex and build-sanitize/quarnex (tools/test.sh builds both).
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-2000}
jobs=${2:-$(nproc)}
seed=${3:-1}
seeds=build/damage-seeds

# Debian's own interpreter carries python3-h5py (tools/install-deps.sh).
/usr/bin/python3 fuzz/h5py_seeds.py "$seeds"
export LSAN_OPTIONS="suppressions=$(pwd)/fuzz/lsan.supp:print_suppressions=0"
# The limit of the clock on each run only catches a hang: on a machine loaded
# to five times its cores, sanitized runs over these small copies took more
# than 10 s.
/usr/bin/python3 tools/damage_loop.py --count "$count" --jobs "$jobs" --seed "$seed" --timeout 300 \
  --keep build/damage-findings --program build/quarnex --program build-sanitize/quarnex \
  "$seeds"/*.odb fuzz/corpus/database/model.odb fuzz/corpus/database/older.odb
