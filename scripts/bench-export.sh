#!/usr/bin/env bash
# Times in rounds a batch export of a whole design to ZERA through mdlhost
# against its floor, the engine's writer alone writing the same elements.
# The design is the batch import of scripts/bench-import.sh's map-like ZERA
# file of MB megabytes (made once and kept in DIR).  Each round runs, in
# turn (the floor first in even rounds):
#   the export at level 3 (no header file), a whole process under
#   /usr/bin/time;
#   with LEVEL4=1 also the export at level 4 (a header file of level 4);
#   export_floor on the level-3 output: the writer alone, only its writing
#   timed (it first reads the file's elements into memory).
# and then prints the medians, the ratios export / floor in processor time
# (user + system), round by round as well, and the machine's load.
#   scripts/bench-export.sh [MB] [DIR]   (defaults: 50, /tmp/bench-export)
#   RUNS=n       rounds (default 5)
#   LEVEL4=1     adds level 4
#   BUILD=dir    the build (default build-release)
#   BUILD2=dir   a second build, its export and its floor run in the same
#                rounds, alternated with the first's, on the same design
#   CALLGRIND=1  after the rounds, the instructions of one level-3 export
#                (the whole process) and of its floor (the writer's calls
#                alone; its time also holds the copy of each element into
#                the writer's buffer) of each build (valgrind --tool=callgrind)
# Needs a Release build with ZERA_BENCH=ON (export_floor).
set -euo pipefail
cd "$(dirname "$0")/.."
mb=${1:-50}
dir=${2:-/tmp/bench-export}
runs=${RUNS:-5}
level4=${LEVEL4:-0}
build=${BUILD:-build-release}
build2=${BUILD2:-}
callgrind=${CALLGRIND:-0}
BENCH_DIR=$dir
. scripts/bench-lib.sh
mkdir -p "$dir/out"
if [ ! -f "$dir/dgn/kart$mb.dgn" ]; then
  RUNS=1 BUILD=$build BUILD2= CALLGRIND=0 scripts/bench-import.sh "$mb" "$dir" >/dev/null
fi
# The import file's header, at level 4, for the level-4 export.
LC_ALL=C sed -n '1,/^\.\.ZERA-NIV/p' "$dir/kart$mb.zer" | LC_ALL=C sed 's/^\(\.\.ZERA-NIV.\) .*/\1 4/' > "$dir/hode4.zer"
echo ".SLUTT" >> "$dir/hode4.zer"
job() { # NAME OUT [HEADER]
  {
    echo "Type: EKSPORT"
    echo "Temafil: $dir/tema.tem"
    [ -n "${3:-}" ] && echo "Hodefil: $3"
    echo "Loggfil: $dir/logs/$1.log"
    echo "Brytere-eksport: 0 0 0 0 0 0 0"
    echo "ZERA-dir: $dir/out/"
    echo "DGN-dir: $dir/dgn/"
    echo "Filnavn: kart$mb.dgn $2"
  } > "$dir/$1.job"
}
job eksport3 "ut$mb-3.zer"
job eksport4 "ut$mb-4.zer" "$dir/hode4.zer"
job eksport3b "ut$mb-3b.zer"
job eksport4b "ut$mb-4b.zer" "$dir/hode4.zer"
export_run() { # NAME BUILD
  bench_time "$1" "$2/bin/mdlhost" -q -c "$dir/mdlhost.cfg" -k "mdl load zvzera MS_INITAPPS -i$dir/$1.job -i$dir/$1.rep"
}
floor_run() { # NAME BUILD
  "$2/bin/export_floor" "$dir/out/ut$mb-3.zer" "$dir/tema.tem" "$dir/out/$1.zer" > "$dir/logs/$1.out"
  # writer alone: W s wall, P s processor, N elements, B bytes
  bench_record "$1" $(awk '{ print $3, $6 }' "$dir/logs/$1.out")
}
roads() { # SUFFIX BUILD
  export_run "eksport3$1" "$2"
  [ "$level4" = 1 ] && export_run "eksport4$1" "$2"
  return 0
}
bench_init
for ((r = 1; r <= runs; r++)); do
  if ((r % 2)); then
    roads "" "$build"
    floor_run floor "$build"
    if [ -n "$build2" ]; then
      roads b "$build2"
      floor_run floor2 "$build2"
    fi
  else
    if [ -n "$build2" ]; then
      floor_run floor2 "$build2"
      roads b "$build2"
    fi
    floor_run floor "$build"
    roads "" "$build"
  fi
done
echo "scripts/bench-export.sh $mb $dir (RUNS=$runs LEVEL4=$level4 BUILD=$build${build2:+ BUILD2=$build2}); medians of $runs rounds, processor time = user + system"
echo "design $(stat -c %s "$dir/dgn/kart$mb.dgn") bytes; level-3 ZERA file $(stat -c %s "$dir/out/ut$mb-3.zer") bytes" \
  "$([ "$level4" = 1 ] && echo "; level-4 ZERA file $(stat -c %s "$dir/out/ut$mb-4.zer") bytes")"
bench_row "floor (the writer alone)" floor
bench_row "batch export, level 3" eksport3 floor
[ "$level4" = 1 ] && bench_row "batch export, level 4" eksport4 floor
if [ -n "$build2" ]; then
  bench_row "floor, BUILD2" floor2
  bench_row "batch export, level 3, BUILD2" eksport3b floor2
  [ "$level4" = 1 ] && bench_row "batch export, level 4, BUILD2" eksport4b floor2
  echo "batch export, level 3, BUILD2 / BUILD, pairs: $(bench_pairs eksport3b eksport3)"
fi
bench_footer
if [ "$callgrind" = 1 ]; then
  # The floor's count is its writer's calls alone.
  writer=(--collect-atstart=no "--toggle-collect=init_dgn2zera*" "--toggle-collect=perf_dgn2zera*"
          "--toggle-collect=exit_dgn2zera*")
  bench_callgrind eksport3 "$dir/dgn/kart$mb.dgn" -- "$build/bin/mdlhost" -q -c "$dir/mdlhost.cfg" \
    -k "mdl load zvzera MS_INITAPPS -i$dir/eksport3.job -i$dir/eksport3.rep"
  bench_callgrind floor "$dir/out/ut$mb-3.zer" "${writer[@]}" -- \
    "$build/bin/export_floor" "$dir/out/ut$mb-3.zer" "$dir/tema.tem" "$dir/out/floor.zer"
  if [ -n "$build2" ]; then
    bench_callgrind eksport3b "$dir/dgn/kart$mb.dgn" -- "$build2/bin/mdlhost" -q -c "$dir/mdlhost.cfg" \
      -k "mdl load zvzera MS_INITAPPS -i$dir/eksport3b.job -i$dir/eksport3b.rep"
    bench_callgrind floor2 "$dir/out/ut$mb-3.zer" "${writer[@]}" -- \
      "$build2/bin/export_floor" "$dir/out/ut$mb-3.zer" "$dir/tema.tem" "$dir/out/floor2.zer"
  fi
  echo "instructions (callgrind, one run each):"
  bench_ir_row "floor (the writer alone)" floor
  bench_ir_row "batch export, level 3" eksport3 floor
  if [ -n "$build2" ]; then
    bench_ir_row "floor, BUILD2" floor2
    bench_ir_row "batch export, level 3, BUILD2" eksport3b floor2
  fi
  bench_ir_commands
fi
