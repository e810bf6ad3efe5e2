#!/usr/bin/env bash
# Times a batch export of a whole design to ZERA through mdlhost against its
# floor, the engine's writer alone writing the same elements, in the same run.
# The design is the batch import of scripts/bench-import.sh's map-like ZERA
# file of MB megabytes (made once and kept in DIR).  Each round runs, in turn:
#   the export at level 3 (no header file), under /usr/bin/time;
#   with LEVEL4=1 also the export at level 4 (a header file of level 4);
#   export_floor on the level-3 output: the writer alone, only its writing
#   timed (it first reads the file's elements into memory).
# and then prints the medians and the ratios export / floor.
#   scripts/bench-export.sh [MB] [DIR]   (defaults: 50, /tmp/bench-export)
#   RUNS=n rounds (default 3), LEVEL4=1 adds level 4, MDLHOST=program another
#   build's mdlhost (the floor stays this build's).
# Needs a Release build in build-release with ZERA_BENCH=ON (export_floor).
set -euo pipefail
cd "$(dirname "$0")/.."
mb=${1:-50}
dir=${2:-/tmp/bench-export}
runs=${RUNS:-3}
mdlhost=${MDLHOST:-build-release/bin/mdlhost}
level4=${LEVEL4:-0}
root=$(pwd)
mkdir -p "$dir/out"
if [ ! -f "$dir/dgn/kart$mb.dgn" ]; then
  scripts/bench-import.sh "$mb" "$dir" >/dev/null
fi
# The import file's header, at level 4, for the level-4 export.
LC_ALL=C sed -n '1,/^\.\.ZERA-NIV/p' "$dir/kart$mb.zer" | LC_ALL=C sed 's/^\(\.\.ZERA-NIV.\) .*/\1 4/' > "$dir/hode4.zer"
echo ".SLUTT" >> "$dir/hode4.zer"
job() { # NAME OUT [HEADER]
  {
    echo "Type: EKSPORT"
    echo "Temafil: $dir/tema.tem"
    [ -n "${3:-}" ] && echo "Hodefil: $3"
    echo "Loggfil: $dir/logs/ut.log"
    echo "Brytere-eksport: 0 0 0 0 0 0 0"
    echo "ZERA-dir: $dir/out/"
    echo "DGN-dir: $dir/dgn/"
    echo "Filnavn: kart$mb.dgn $2"
  } > "$dir/$1.job"
}
job eksport3 "ut$mb-3.zer"
job eksport4 "ut$mb-4.zer" "$dir/hode4.zer"
export_run() { # NAME
  /usr/bin/time -o "$dir/time.txt" -f "%e %U %S %M" "$mdlhost" -q -c "$dir/mdlhost.cfg" \
    -k "mdl load zvzera MS_INITAPPS -i$dir/$1.job -i$dir/$1.rep" >/dev/null
  read -r w u s m < "$dir/time.txt"
  echo "$w $(echo "$u + $s" | bc) $m" >> "$dir/$1.times"
  printf "%-12s %6.2f s wall, %6.2f s processor, %7d KB peak\n" "$1" "$w" "$(echo "$u + $s" | bc)" "$m"
}
rm -f "$dir"/*.times
load=$(cut -d' ' -f1 /proc/loadavg)
for ((r = 1; r <= runs; r++)); do
  export_run eksport3
  [ "$level4" = 1 ] && export_run eksport4
  build-release/bin/export_floor "$dir/out/ut$mb-3.zer" "$dir/tema.tem" "$dir/out/floor.zer" | tee "$dir/floor.txt" |
    sed 's/^/floor        /'
  awk '{print $3, $6}' "$dir/floor.txt" >> "$dir/floor.times"
done
load="$load to $(cut -d' ' -f1 /proc/loadavg)"
median() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
fw=$(cut -d' ' -f1 "$dir/floor.times" | median)
fp=$(cut -d' ' -f2 "$dir/floor.times" | median)
echo "design: $(stat -c %s "$dir/dgn/kart$mb.dgn") bytes; level-3 ZERA file: $(stat -c %s "$dir/out/ut$mb-3.zer") bytes;" \
  "medians of $runs, load $load"
echo "floor (writer alone): $fw s wall, $fp s processor"
for n in eksport3 eksport4; do
  [ -f "$dir/$n.times" ] || continue
  w=$(cut -d' ' -f1 "$dir/$n.times" | median)
  p=$(cut -d' ' -f2 "$dir/$n.times" | median)
  m=$(cut -d' ' -f3 "$dir/$n.times" | median)
  printf "%-9s %6.2f s wall (%.2fx floor), %6.2f s processor (%.2fx floor), %d KB peak\n" "$n" "$w" \
    "$(echo "$w / $fw" | bc -l)" "$p" "$(echo "$p / $fp" | bc -l)" "$m"
done
