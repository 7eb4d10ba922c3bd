#!/usr/bin/env bash
# The benchmark: builds quarnex and the benchmark programs with optimisation,
# generates the databases once into bench/data/ (kept between runs, made anew
# only when the generator or its options change), then times quarnex and the
# floor (bench/floor.cpp) in turn over several runs for two configurations,
# whole model and with sets and invariants, and the read yardstick
# (bench/read.cpp) once per database, and the numpy peer (bench/peer.py, which
# must write the same lines as quarnex) on the whole configuration, all of it
# once on every core and once on one core (taskset -c 0); prints medians of
# wall time, CPU time, the share of system time and peak memory, the ratios of
# quarnex and the floor to the read yardstick, of quarnex to the floor and of
# the peer to quarnex, the scaling runs as ratios to the base run, and whether
# the targets hold.
#
#   bench/run.sh            the full benchmark (5 runs, about 2 million rows per
#                           tensor field and frame in the base database)
#   bench/run.sh --smoke    a tiny version that runs in seconds (CI); it checks
#                           that everything builds and runs, not the targets
#   bench/run.sh --runs N   N runs per measurement instead of 5
#   bench/run.sh --generate only make the databases that are missing
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=full
runs=5
mode_generate=0
while [ $# -gt 0 ]; do
  case $1 in
    --smoke) mode=smoke; runs=1 ;;
    --generate) mode_generate=1 ;;
    --runs) [ $# -ge 2 ] || { echo "bench/run.sh: --runs needs a number" >&2; exit 2; }
            runs=$2; shift ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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
cmake --build "$build" -j "$(nproc)" --target quarnex bench_generate bench_floor bench_read >/dev/null
quarnex=$build/quarnex
generate=$build/bench/bench_generate
floor=$build/bench/bench_floor
reader=$build/bench/bench_read
# The peer needs numpy and h5py, which the system's packages give its own python.
peer_python=/usr/bin/python3
[ -x "$peer_python" ] || peer_python=python3

# The databases: the base, twice and four times the elements with the sets
# unchanged, twice and four times the number of sets of the same size, and
# three times the frames (memory must not grow with them).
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
  [sets4x]="--elements $base --elsets 16 --nsets 8"
  [frames3x]="--elements $base --elsets 4 --nsets 2 --frames 6"
)
databases=(base elements2x elements4x sets2x sets4x frames3x)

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
[ "$mode_generate" = 1 ] && exit 0

# The configurations, each in its own working directory: the whole model,
# with sets and invariants, and empty (the open and its check alone).
write_config() {  # directory, keywords...
  local dir=$1; shift
  mkdir -p "$dir"
  {
    echo "benchmark configuration"
    echo "ODB EXTRACTIONS"
    [ $# -eq 0 ] || printf '%s\n' "$@"
  } >"$dir/bench.cfg"
}
whole_keywords=(EXTRACT_FIELD EXTRACT_ALL EXTRACT_FIELD_COMPONENTS ENGINEERING_MAX ENGINEERING_MIN PERCENTAGE=5)
write_config "$data/work-whole" "${whole_keywords[@]}"
write_config "$data/work-sets" "${whole_keywords[@]}" EXTRACT_FIELD_SETS TENSOR_INVARIANTS
write_config "$data/work-empty"
declare -A floor_options=([whole]="" [sets]="--sets")

# Runs one command under /usr/bin/time in `dir`, on the cores in $cores;
# appends "wall-seconds KiB cpu-seconds system-seconds" to `out`.
timed() {  # out, dir, command...
  local out=$1 dir=$2; shift 2
  if ! (cd "$dir" && taskset -c "$cores" /usr/bin/time -f "%e %M %U %S" -o time.txt "$@" >stdout.txt 2>stderr.txt); then
    echo "bench/run.sh: failed in $dir: $*" >&2
    tail -n 20 "$dir/stderr.txt" >&2
    exit 1
  fi
  tail -n 1 "$dir/time.txt" | awk '{printf "%s %s %.2f %.2f\n", $1, $2, $3 + $4, $4}' >>"$out"
}

run_quarnex() {  # out, config, database
  local dir=$data/work-$2
  rm -f "$dir/paramsdone.txt" "$dir/params.txt"
  timed "$1" "$dir" "$quarnex" -odb "$3" -config bench.cfg
  if [ ! -s "$dir/paramsdone.txt" ] || [ -s "$dir/stderr.txt" ] ||
     { [ "$2" != empty ] && [ ! -s "$dir/params.txt" ]; }; then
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

run_read() {  # out, database
  timed "$1" "$data/work-whole" "$reader" "$2"
}

# The peer on the whole configuration, checked against the lines quarnex has
# just written in the same directory.
run_peer() {  # out, database
  local dir=$data/work-whole
  timed "$1" "$dir" "$peer_python" "$root/bench/peer.py" "$2" peer.txt --check params.txt
}

median() {  # file, column
  sort -n -k "$2" "$1" | awk -v c="$2" '{v[NR] = $c} END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

results=$data/results-$mode
rm -rf "$results"
mkdir -p "$results"
measurements=("whole base" "whole elements2x" "whole elements4x" "whole sets2x" "whole sets4x"
              "whole frames3x" "sets base" "sets elements2x" "sets elements4x" "sets sets2x"
              "sets sets4x" "empty base")
# Every core the benchmark may use, and one core: the layer's workers follow
# the cores a run gets.
all_cores=$(taskset -cp $$ | sed 's/.*: //')
declare -A core_lists=([all]="$all_cores" [one]=0)
core_modes=(all one)
declare -A core_names=([all]="all cores" [one]="one core")
core_count=$(nproc)
for name in "${databases[@]}"; do cat "${db_paths[$name]}" >/dev/null; done  # warm the page cache
echo "== load average before the runs: $(cut -d' ' -f1-3 /proc/loadavg) on $core_count cores"
for ((run = 1; run <= runs; ++run)); do
  echo "== run $run of $runs"
  for mode_cores in "${core_modes[@]}"; do
    cores=${core_lists[$mode_cores]}
    for name in "${databases[@]}"; do run_read "$results/read-$name-$mode_cores" "${db_paths[$name]}"; done
    for m in "${measurements[@]}"; do
      read -r config name <<<"$m"
      path=${db_paths[$name]}
      run_quarnex "$results/quarnex-$config-$name-$mode_cores" "$config" "$path"
      [ "$config" = whole ] && run_peer "$results/peer-$name-$mode_cores" "$path"
      [ "$config" = empty ] || run_floor "$results/floor-$config-$name-$mode_cores" "$config" "$path"
    done
  done
done

# Medians per program, configuration, database and cores: wall, CPU and
# system seconds, MiB.
declare -A wall cpu sys mib
store_medians() {  # key
  wall[$1]=$(median "$results/$1" 1)
  mib[$1]=$(median "$results/$1" 2 | awk '{printf "%.0f", $1 / 1024}')
  cpu[$1]=$(median "$results/$1" 3)
  sys[$1]=$(median "$results/$1" 4)
}
for mode_cores in "${core_modes[@]}"; do
  for name in "${databases[@]}"; do
    store_medians "read-$name-$mode_cores"
    store_medians "peer-$name-$mode_cores"
  done
  for m in "${measurements[@]}"; do
    read -r config name <<<"$m"
    store_medians "quarnex-$config-$name-$mode_cores"
    if [ "$config" = empty ]; then  # no floor for the open alone
      f=floor-$config-$name-$mode_cores
      wall[$f]=- cpu[$f]=- sys[$f]=- mib[$f]=- mib[limit-$config-$name-$mode_cores]=-
    else
      store_medians "floor-$config-$name-$mode_cores"
    fi
  done
done
for m in "${measurements[@]}"; do
  read -r config name <<<"$m"
  [ "$config" = empty ] && continue
  largest=$(cat "$results/floor-$config-$name-one.largest")
  mib[limit-$config-$name-one]=$(awk -v b="$largest" 'BEGIN {printf "%.0f", 1.5 * b / 1048576 + 64}')
  mib[limit-$config-$name-all]=$(awk -v b="$largest" 'BEGIN {printf "%.0f", 2.5 * b / 1048576 + 64}')
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a != "" && a != "-" && b != "-" && b > 0) printf "%.2f", a / b; else print "-"}'; }
percent() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.0f", 100 * a / b; else print "-"}'; }
# CPU seconds of the set passes on one core: the sets configuration beyond the
# whole-model one on the same database.
set_cost() { awk -v a="${cpu[$1-sets-$2-one]}" -v b="${cpu[$1-whole-$2-one]}" 'BEGIN {printf "%.2f", a - b}'; }

echo
echo "medians of $runs run(s): wall and CPU (user + system) seconds, the system share"
echo "of quarnex's CPU time, the ratios of quarnex (q) and the floor (f) to the read"
echo "yardstick (r) and of the peer (p, whole configuration) to quarnex, peak resident"
echo "memory in MiB; limit = the largest field output of one frame, 1.5 times on one"
echo "core and 2.5 times on every core, + 64 MiB"
format='%-6s %-11s %7s %7s %4s %7s %7s %7s %7s %6s %6s %6s %6s %6s %7s %6s %6s %6s %6s\n'
for mode_cores in "${core_modes[@]}"; do
  echo
  if [ "$mode_cores" = all ]; then echo "on all $core_count cores ($all_cores)"; else echo "on one core (taskset -c 0)"; fi
  printf "$format" config database quarnex quarnex "sys" floor floor read read q/r q/r f/r f/r q/f peer p/q \
    quarnex floor limit
  printf "$format" "" "" "wall s" "cpu s" "%" "wall s" "cpu s" "wall s" "cpu s" wall cpu wall cpu cpu "cpu s" cpu \
    MiB MiB MiB
  for m in "${measurements[@]}"; do
    read -r config name <<<"$m"
    q=quarnex-$config-$name-$mode_cores f=floor-$config-$name-$mode_cores r=read-$name-$mode_cores
    p=peer-$name-$mode_cores peer_cpu=- peer_ratio=-
    [ "$config" = whole ] && peer_cpu=${cpu[$p]} peer_ratio=$(ratio "${cpu[$p]}" "${cpu[$q]}")
    printf "$format" "$config" "$name" "${wall[$q]}" "${cpu[$q]}" "$(percent "${sys[$q]}" "${cpu[$q]}")" \
      "${wall[$f]}" "${cpu[$f]}" "${wall[$r]}" "${cpu[$r]}" \
      "$(ratio "${wall[$q]}" "${wall[$r]}")" "$(ratio "${cpu[$q]}" "${cpu[$r]}")" \
      "$(ratio "${wall[$f]}" "${wall[$r]}")" "$(ratio "${cpu[$f]}" "${cpu[$r]}")" \
      "$(ratio "${cpu[$q]}" "${cpu[$f]}")" "$peer_cpu" "$peer_ratio" \
      "${mib[$q]}" "${mib[$f]}" "${mib[limit-$config-$name-$mode_cores]}"
  done
done

echo
echo "scaling on one core, ratio to the base run  quarnex  quarnex    floor"
echo "                                               wall      cpu      cpu"
for config in whole sets; do
  names="elements2x elements4x"
  [ "$config" = whole ] && names="$names frames3x"
  for name in $names; do
    printf '%-43s %8s %8s %8s\n' "$config, $name" \
      "$(ratio "${wall[quarnex-$config-$name-one]}" "${wall[quarnex-$config-base-one]}")" \
      "$(ratio "${cpu[quarnex-$config-$name-one]}" "${cpu[quarnex-$config-base-one]}")" \
      "$(ratio "${cpu[floor-$config-$name-one]}" "${cpu[floor-$config-base-one]}")"
  done
done
for name in sets2x elements2x; do
  printf '%-43s %8s %8s %8s\n' "set passes alone, $name" "" \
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
  printf '%-6s %-62s %6s (at most %s)\n' "$verdict" "$1" "$2" "$3"
}
judge_least() {  # description, value, least
  local verdict=ok
  awk -v v="$2" -v l="$3" 'BEGIN {exit !(v != "-" && v >= l)}' || verdict=MISSED
  printf '%-6s %-62s %6s (at least %s)\n' "$verdict" "$1" "$2" "$3"
}
echo
echo "targets (CPU times on one core, which a busy machine disturbs less than wall time)"
for name in base elements4x; do
  judge "whole model, $name, one core: quarnex cpu / read cpu" \
    "$(ratio "${cpu[quarnex-whole-$name-one]}" "${cpu[read-$name-one]}")" 2.0
  judge_least "whole model, $name, one core: peer cpu / quarnex cpu" \
    "$(ratio "${cpu[peer-$name-one]}" "${cpu[quarnex-whole-$name-one]}")" 2.0
done
judge "whole model, base, one core: system % of quarnex cpu" \
  "$(percent "${sys[quarnex-whole-base-one]}" "${cpu[quarnex-whole-base-one]}")" 15
# Every core against the yardstick on one core; meant for an idle machine
# (the load average before the runs is printed above).
declare -A wall_limit=([whole]=1.5 [sets]=2.5)
for config in whole sets; do
  judge "$config, base, $core_count cores: quarnex wall / read wall, one core" \
    "$(ratio "${wall[quarnex-$config-base-all]}" "${wall[read-base-one]}")" "${wall_limit[$config]}"
done
judge "empty configuration, base, one core: quarnex cpu / read cpu" \
  "$(ratio "${cpu[quarnex-empty-base-one]}" "${cpu[read-base-one]}")" 0.2
judge "sets4x, one core: sets cpu / whole cpu" \
  "$(ratio "${cpu[quarnex-sets-sets4x-one]}" "${cpu[quarnex-whole-sets4x-one]}")" 2.0
judge "whole model: quarnex / floor" "$(ratio "${cpu[quarnex-whole-base-one]}" "${cpu[floor-whole-base-one]}")" 1.3
for config in whole sets; do
  judge "$config: 2x elements / base" \
    "$(ratio "${cpu[quarnex-$config-elements2x-one]}" "${cpu[quarnex-$config-base-one]}")" 2.2
  judge "$config: 4x elements / 2x elements" \
    "$(ratio "${cpu[quarnex-$config-elements4x-one]}" "${cpu[quarnex-$config-elements2x-one]}")" 2.2
done
judge "set passes: 2x sets / base" "$(ratio "$(set_cost quarnex sets2x)" "$(set_cost quarnex base)")" 2.2
judge "set passes: 2x elements, same sets / base" \
  "$(ratio "$(set_cost quarnex elements2x)" "$(set_cost quarnex base)")" 1.1
for mode_cores in "${core_modes[@]}"; do
  for m in "${measurements[@]}"; do
    read -r config name <<<"$m"
    [ "$config" = empty ] && continue
    judge "memory, ${core_names[$mode_cores]}: $config, $name: quarnex MiB" \
      "${mib[quarnex-$config-$name-$mode_cores]}" "${mib[limit-$config-$name-$mode_cores]}"
  done
done
