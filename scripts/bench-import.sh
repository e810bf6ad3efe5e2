#!/usr/bin/env bash
# Makes a map-like ZERA file of about MB megabytes (contour curves of 60
# points, road lines of 30 points with heights, points with heights, texts
# and now and then an arc), then times a batch import of it into a new
# design file through mdlhost and the engine alone (kartimport) on the same
# file, with /usr/bin/time: wall clock, processor time and peak resident size.
# Then the floor: the import's rows alone (record and feature per element)
# inserted into a new design file, the processor time of the inserts and the
# commit (dgnrows_bench, median of three), and the features alone, the floor
# of any file that keeps its elements as GeoPackage features.
#   scripts/bench-import.sh [MB] [DIR]      (defaults: 50, /tmp/bench-import)
# Needs a Release build with ZERA_BENCH=ON in build-release; DIR keeps the
# files.
set -euo pipefail
cd "$(dirname "$0")/.."
mb=${1:-50}
dir=${2:-/tmp/bench-import}
root=$(pwd)
mkdir -p "$dir/dgn" "$dir/logs" "$dir/tmp"
zera="$dir/kart$mb.zer"
if [ ! -f "$zera" ]; then
  python3 - "$zera" "$mb" <<'PY'
import sys
target = int(float(sys.argv[2]) * 1e6)
with open(sys.argv[1], 'wb') as out:
    out.write(b".HODE\n..TEGNSETT ISO8859-10\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xd8 0 0\n...ENHET 0.01\n"
              b"..OMR\xc5DE\n...MIN-N\xd8 6600000 500000\n...MAX-N\xd8 6700000 600000\n"
              b"..ZERA-VERSJON 4.0\n..ZERA-NIV\xc5 2\n")
    s = b = 0
    size = out.tell()
    while size < target:
        n0 = 660000000 + (b % 1000) * 1000
        e0 = 50000000 + (b // 1000) * 1000
        parts = []
        for p in range(3):
            s += 1
            parts.append(".PUNKT %d:\n..PTEMA 2101\n..N\xd8H\n%d %d %d\n" % (s, n0 + p * 13, e0 + p * 7, 1000 + b % 500))
        s += 1
        parts.append(".KURVE %d:\n..LTEMA 2001\n..H\xd8YDE %d\n..N\xd8\n" % (s, 100 + b % 50) +
                     "".join("%d %d\n" % (n0 + i * 31, e0 + (i * 17) % 211) for i in range(60)))
        s += 1
        parts.append(".LINJE %d:\n..LTEMA 7001\n..N\xd8H\n" % s +
                     "".join("%d %d %d\n" % (n0 + i * 40, e0 + 300 + (i % 5) * 9, 1200 + i) for i in range(30)))
        s += 1
        parts.append(".TEKST %d:\n..TTEMA 9001\n..STRENG \"Navn %d\"\n..N\xd8\n%d %d\n" % (s, b, n0 + 50, e0 + 50))
        if b % 50 == 0:
            s += 1
            parts.append(".BUEP %d:\n..LTEMA 1010\n..N\xd8H\n%d %d 0\n%d %d 100\n%d %d 200\n"
                         % (s, n0 + 300, e0, n0, e0 + 300, n0 - 300, e0))
        data = "".join(parts).encode('latin-1')
        out.write(data)
        size += len(data)
        b += 1
    out.write(b".SLUTT\n")
PY
fi
# The samples' theme table without its LandXML marks, so neither run builds a surface.
sed 's/ #[A-Z].*$//' samples/tema.tem > "$dir/tema.tem"
cat > "$dir/mdlhost.cfg" <<CFG
MS_USERPREF = $dir/mdlhost.upf
ZV_DIR = $dir/
ZVZERA_TEMP = $dir/tmp/
ZVZERA_CELL = $root/samples/zvzera.cel
CFG
cat > "$dir/import.job" <<JOB
Type: IMPORT
Temafil: $dir/tema.tem
Seedfil: $root/samples/seed3d.dgn
Loggfil: $dir/logs/inn.log
Brytere-import: 1 0 0 0 0 2
ZERA-dir: $dir/
DGN-dir: $dir/dgn/
Filnavn: * kart$mb.zer
JOB
rm -f "$dir/dgn/kart$mb.dgn"
/usr/bin/time -f "batch import: %e s wall, %U s user, %S s system, %M KB peak" \
  build-release/bin/mdlhost -q -c "$dir/mdlhost.cfg" -k "mdl load zvzera MS_INITAPPS -i$dir/import.job -i$dir/import.rep" >/dev/null
echo "design file: $(stat -c %s "$dir/dgn/kart$mb.dgn") bytes"
/usr/bin/time -o "$dir/time.txt" -f "kartimport:   %e s wall, %U s user, %S s system, %M KB peak" \
  build-release/bin/kartimport "$zera" "$dir/tema.tem" "$dir/kart.log" "$dir/kart.xml" >/dev/null 2>&1
cat "$dir/time.txt"
if [ -x build-release/bin/dgnrows_bench ]; then
  DGN_ROWS_FROM="$dir/dgn/kart$mb.dgn" DGN_ROWS_DIR="$dir/tmp" build-release/bin/dgnrows_bench --benchmark_repetitions=3 \
    --benchmark_format=csv 2>/dev/null |
    awk -F, '/ImportRows\/1\/.*_median"?,/ { printf "rows alone:   %.2f s processor (the inserts and the commit; median of 3)\n", $4 }
             /ImportRows\/0\/.*_median"?,/ { printf "features alone: %.2f s processor (the GeoPackage rows without the records)\n", $4 }'
fi
