#!/usr/bin/env bash
# The benchmark: builds quarnex and the benchmark programs with optimisation,
# generates the databases once into bench/data/ (kept between runs, made anew
# only when the generator or its options change), then times quarnex and the
# floor (bench/floor.cpp) in turn over several runs for two configurations,
# whole model and with sets and invariants, and prints medians of wall time,
# CPU time and peak memory, the ratio of quarnex to the floor, the scaling runs as
# ratios to the base run, and whether the targets hold.
#
#   bench/run.sh            the full benchmark (5 runs, about 2 million rows per
#                           tensor field and frame in the base database)
#   bench/run.sh --smoke    a tiny version that runs in seconds (CI); it checks
#                           that everything builds and runs, not the targets
#   bench/run.sh --runs N   N runs per measurement instead of 5
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=full
runs=5
while [ $# -gt 0 ]; do
  case $1 in
    --smoke) mode=smoke; runs=1 ;;
    --runs) [ $# -ge 2 ] || { echo "bench/run.sh: --runs needs a number" >&2; exit 2; }
            runs=$2; shift ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench/run.sh: unknown argument $1 (try --help)" >&2; exit 2 ;;
  esac
  shift
done
case $runs in ''|*[!0-9]*|0) echo "bench/run.sh: --runs needs a number from 1" >&2; exit 2 ;; esac

build=$root/build-bench
data=$root/bench/data
mkdir -p "$data"

echo "== building (Release) in build-bench"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUARNEX_TESTS=OFF -DQUARNEX_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target quarnex bench_generate bench_floor >/dev/null
quarnex=$build/quarnex
generate=$build/bench/bench_generate
floor=$build/bench/bench_floor

# The databases: the base, twice and four times the elements with the sets
# unchanged, twice the number of sets of the same size, and three times the
# frames (memory must not grow with them).
if [ "$mode" = smoke ]; then
  common="--springs 20 --elset-size 200 --nset-size 200 --regions 3 --history-length 100"
  base=2000
else
  common=""
  base=250000
fi
declare -A db_options=(
  [base]="--elements $base --elsets 4 --nsets 2"
  [elements2x]="--elements $((2 * base)) --elsets 4 --nsets 2"
  [elements4x]="--elements $((4 * base)) --elsets 4 --nsets 2"
  [sets2x]="--elements $base --elsets 8 --nsets 4"
  [frames3x]="--elements $base --elsets 4 --nsets 2 --frames 6"
)
databases=(base elements2x elements4x sets2x frames3x)

# Each database's name carries a hash of the generator's and the writer's
# sources and of its options, so a change of either makes it anew.
declare -A db_paths
writer_sources=$(cat bench/generate.cpp odb/odb_Writer.h $(ls odb/src/*writ* 2>/dev/null) | sha1sum)
for name in "${databases[@]}"; do
  hash=$(echo "$writer_sources $common ${db_options[$name]}" | sha1sum | cut -c1-10)
  db_paths[$name]=$data/$mode-$name-$hash.odb
done

for name in "${databases[@]}"; do
  path=${db_paths[$name]}
  if [ ! -f "$path" ]; then
    rm -f "$data/$mode-$name-"*.odb
    echo "== generating $name: ${db_options[$name]} $common"
    # shellcheck disable=SC2086
    "$generate" ${db_options[$name]} $common "$path.part"
    mv "$path.part" "$path"
  fi
done

# The two configurations, each in its own working directory.
write_config() {  # directory, extra keywords...
  local dir=$1; shift
  mkdir -p "$dir"
  {
    echo "benchmark configuration"
    echo "ODB EXTRACTIONS"
    printf '%s\n' EXTRACT_FIELD EXTRACT_ALL EXTRACT_FIELD_COMPONENTS ENGINEERING_MAX ENGINEERING_MIN \
                  PERCENTAGE=5 "$@"
  } >"$dir/bench.cfg"
}
write_config "$data/work-whole"
write_config "$data/work-sets" EXTRACT_FIELD_SETS TENSOR_INVARIANTS
declare -A floor_options=([whole]="" [sets]="--sets")

# Runs one command under /usr/bin/time in `dir`; appends "wall-seconds KiB
# cpu-seconds" to `out`.
timed() {  # out, dir, command...
  local out=$1 dir=$2; shift 2
  if ! (cd "$dir" && /usr/bin/time -f "%e %M %U %S" -o time.txt "$@" >stdout.txt 2>stderr.txt); then
    echo "bench/run.sh: failed in $dir: $*" >&2
    tail -n 20 "$dir/stderr.txt" >&2
    exit 1
  fi
  tail -n 1 "$dir/time.txt" | awk '{printf "%s %s %.2f\n", $1, $2, $3 + $4}' >>"$out"
}

run_quarnex() {  # out, config, database
  local dir=$data/work-$2
  rm -f "$dir/paramsdone.txt" "$dir/params.txt"
  timed "$1" "$dir" "$quarnex" -odb "$3" -config bench.cfg
  if [ ! -s "$dir/paramsdone.txt" ] || [ ! -s "$dir/params.txt" ] || [ -s "$dir/stderr.txt" ]; then
    echo "bench/run.sh: quarnex did not complete on $3 ($2):" >&2
    tail -n 20 "$dir/stderr.txt" >&2
    exit 1
  fi
}

run_floor() {  # out, config, database
  local dir=$data/work-$2
  # shellcheck disable=SC2086
  timed "$1" "$dir" "$floor" ${floor_options[$2]} --percentage 5 "$3"
  sed -n 's/^largest field output: \([0-9]*\) bytes$/\1/p' "$dir/stdout.txt" >"$1.largest"
}

median() {  # file, column
  sort -n -k "$2" "$1" | awk -v c="$2" '{v[NR] = $c} END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

results=$data/results-$mode
rm -rf "$results"
mkdir -p "$results"
measurements=("whole base" "whole elements2x" "whole elements4x" "whole sets2x" "whole frames3x"
              "sets base" "sets elements2x" "sets elements4x" "sets sets2x")
for name in "${databases[@]}"; do cat "${db_paths[$name]}" >/dev/null; done  # warm the page cache
echo "== load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for ((run = 1; run <= runs; ++run)); do
  echo "== run $run of $runs"
  for m in "${measurements[@]}"; do
    read -r config name <<<"$m"
    path=${db_paths[$name]}
    run_quarnex "$results/quarnex-$config-$name" "$config" "$path"
    run_floor "$results/floor-$config-$name" "$config" "$path"
  done
done

# Medians per program, configuration and database: wall and CPU seconds, MiB.
declare -A wall cpu mib
for m in "${measurements[@]}"; do
  read -r config name <<<"$m"
  for program in quarnex floor; do
    key=$program-$config-$name
    wall[$key]=$(median "$results/$key" 1)
    mib[$key]=$(median "$results/$key" 2 | awk '{printf "%.0f", $1 / 1024}')
    cpu[$key]=$(median "$results/$key" 3)
  done
  largest=$(cat "$results/floor-$config-$name.largest")
  mib[limit-$config-$name]=$(awk -v b="$largest" 'BEGIN {printf "%.0f", 2 * b / 1048576 + 64}')
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "-"}'; }
# CPU seconds of the set passes: the sets configuration beyond the whole-model
# one on the same database.
set_cost() { awk -v a="${cpu[$1-sets-$2]}" -v b="${cpu[$1-whole-$2]}" 'BEGIN {printf "%.2f", a - b}'; }

echo
echo "medians of $runs run(s): wall and CPU (user + system) seconds, peak resident"
echo "memory in MiB; limit = twice the largest field output of one frame + 64 MiB"
format='%-6s %-11s %8s %8s %6s %8s %8s %6s %8s %6s %6s\n'
printf "$format" config database "quarnex" "floor" "" "quarnex" "floor" "" "quarnex" floor limit
printf "$format" "" "" "wall s" "wall s" ratio "cpu s" "cpu s" ratio MiB MiB MiB
for m in "${measurements[@]}"; do
  read -r config name <<<"$m"
  q=quarnex-$config-$name f=floor-$config-$name
  printf "$format" "$config" "$name" "${wall[$q]}" "${wall[$f]}" "$(ratio "${wall[$q]}" "${wall[$f]}")" \
    "${cpu[$q]}" "${cpu[$f]}" "$(ratio "${cpu[$q]}" "${cpu[$f]}")" \
    "${mib[$q]}" "${mib[$f]}" "${mib[limit-$config-$name]}"
done

echo
echo "scaling, ratio to the base run         quarnex  quarnex    floor"
echo "                                          wall      cpu      cpu"
for config in whole sets; do
  names="elements2x elements4x"
  [ "$config" = whole ] && names="$names frames3x"
  for name in $names; do
    printf '%-38s %8s %8s %8s\n' "$config, $name" \
      "$(ratio "${wall[quarnex-$config-$name]}" "${wall[quarnex-$config-base]}")" \
      "$(ratio "${cpu[quarnex-$config-$name]}" "${cpu[quarnex-$config-base]}")" \
      "$(ratio "${cpu[floor-$config-$name]}" "${cpu[floor-$config-base]}")"
  done
done
for name in sets2x elements2x; do
  printf '%-38s %8s %8s %8s\n' "set passes alone, $name" "" \
    "$(ratio "$(set_cost quarnex "$name")" "$(set_cost quarnex base)")" \
    "$(ratio "$(set_cost floor "$name")" "$(set_cost floor base)")"
done

if [ "$mode" = smoke ]; then
  echo
  echo "smoke run: everything built and ran; the targets are judged by the full benchmark only"
  exit 0
fi

judge() {  # description, value, limit
  local verdict=ok
  awk -v v="$2" -v l="$3" 'BEGIN {exit !(v != "-" && v <= l)}' || verdict=MISSED
  printf '%-6s %-58s %6s (at most %s)\n' "$verdict" "$1" "$2" "$3"
}
echo
echo "targets (times as CPU seconds, which a busy machine disturbs less than wall time)"
judge "whole model: quarnex / floor" "$(ratio "${cpu[quarnex-whole-base]}" "${cpu[floor-whole-base]}")" 1.3
for config in whole sets; do
  judge "$config: 2x elements / base" \
    "$(ratio "${cpu[quarnex-$config-elements2x]}" "${cpu[quarnex-$config-base]}")" 2.2
  judge "$config: 4x elements / 2x elements" \
    "$(ratio "${cpu[quarnex-$config-elements4x]}" "${cpu[quarnex-$config-elements2x]}")" 2.2
done
judge "set passes: 2x sets / base" "$(ratio "$(set_cost quarnex sets2x)" "$(set_cost quarnex base)")" 2.2
judge "set passes: 2x elements, same sets / base" \
  "$(ratio "$(set_cost quarnex elements2x)" "$(set_cost quarnex base)")" 1.1
for m in "${measurements[@]}"; do
  read -r config name <<<"$m"
  judge "memory: $config, $name: quarnex MiB" "${mib[quarnex-$config-$name]}" "${mib[limit-$config-$name]}"
done
