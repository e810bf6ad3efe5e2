#!/usr/bin/env bash
# Makes a map-like ZERA file of about MB megabytes (contour curves of 60
# points, road lines of 30 points with heights, points with heights, texts
# and now and then an arc; or with SHAPE=topo one shaped like a topographic
# delivery: objects known by object type alone, without theme keys, lines of
# 20-150 points, most of them short, terrain points and place names), then
# times in rounds a batch import of it into a
# new design file through mdlhost against the engine alone (kartimport, the
# floor) on the same file, in turn, each a whole process under
# /usr/bin/time.  Each round then inserts the import's rows alone (record
# and feature per element) into a new design file (dgnrows_bench: the
# processor time of the inserts and the commit), and the features alone,
# the floor of any file that keeps its elements as GeoPackage features.
# Prints medians, the ratios to kartimport in processor time (user +
# system), round by round as well, and the machine's load.
#   scripts/bench-import.sh [MB] [DIR]      (defaults: 50, /tmp/bench-import)
#   RUNS=n       rounds (default 5)
#   BUILD=dir    the build (default build-release)
#   BUILD2=dir   a second build, its import and kartimport run in the same
#                rounds, alternated with the first's
#   CALLGRIND=1  after the rounds, the instructions of one import and one
#                kartimport of each build (valgrind --tool=callgrind)
#   TAGS=1       the import stores attributes as tags (three a typical
#                element: its theme, date and quality; "..*" the rest)
#   SHAPE=topo   the topographic file (kartMB-topo.zer) instead of the
#                map-like one
# Needs a Release build with ZERA_BENCH=ON; DIR keeps the files.
set -euo pipefail
cd "$(dirname "$0")/.."
mb=${1:-50}
dir=${2:-/tmp/bench-import}
runs=${RUNS:-5}
build=${BUILD:-build-release}
build2=${BUILD2:-}
callgrind=${CALLGRIND:-0}
tags=${TAGS:-0}
shape=${SHAPE:-map}
root=$(pwd)
BENCH_DIR=$dir
. scripts/bench-lib.sh
mkdir -p "$dir/dgn" "$dir/dgn2" "$dir/logs" "$dir/tmp"
case "$shape" in
  map) name=kart$mb ;;
  topo) name=kart$mb-topo ;;
  *) echo "SHAPE is map or topo" >&2; exit 2 ;;
esac
zera="$dir/$name.zer"
if [ "$shape" = topo ] && [ ! -f "$zera" ]; then
  python3 - "$zera" "$mb" <<'PY'
import random, sys
# Invented data: object types and no theme keys, as topographic deliveries
# come; coordinates in centimetres on a random walk.
target = int(float(sys.argv[2]) * 1e6)
rnd = random.Random(42)
with open(sys.argv[1], 'wb') as out:
    out.write(b".HODE\n..TEGNSETT ISO8859-10\n..TRANSPAR\n...KOORDSYS 22\n...ORIGO-N\xd8 0 0\n...ENHET 0.01\n"
              b"..OMR\xc5DE\n...MIN-N\xd8 6600000 500000\n...MAX-N\xd8 6700000 600000\n"
              b"..ZERA-VERSJON 4.0\n..ZERA-NIV\xc5 2\n")
    s = b = 0
    size = out.tell()
    def walk(n, n0, e0, z=None):
        pts, n1, e1 = [], n0, e0
        for i in range(n):
            n1 += rnd.randint(-400, 400)
            e1 += rnd.randint(-400, 400)
            pts.append("%d %d %d\n" % (n1, e1, z + rnd.randint(-30, 30)) if z is not None else "%d %d\n" % (n1, e1))
        return "".join(pts)
    while size < target:
        n0 = 660000000 + rnd.randint(0, 10000000)
        e0 = 50000000 + rnd.randint(0, 10000000)
        parts = []
        # Lines of 20-150 points, most of them short.
        for objtype, height in (("Kotelinje", True), ("Veglenke", False)):
            s += 1
            n = 20 + int(130 * rnd.random() ** 3)
            if height:
                parts.append(".KURVE %d:\n..OBJTYPE %s\n..H\xd8YDE %d\n..N\xd8\n" % (s, objtype, rnd.randint(100, 900))
                             + walk(n, n0, e0))
            else:
                parts.append(".KURVE %d:\n..OBJTYPE %s\n..N\xd8H\n" % (s, objtype) + walk(n, n0, e0, 15000))
        for p in range(8):
            s += 1
            parts.append(".PUNKT %d:\n..OBJTYPE Terrengpunkt\n..N\xd8H\n%d %d %d\n"
                         % (s, n0 + rnd.randint(-5000, 5000), e0 + rnd.randint(-5000, 5000), rnd.randint(10000, 90000)))
        for t in range(2):
            s += 1
            parts.append(".TEKST %d:\n..OBJTYPE Stedsnavn\n..STRENG \"Sted %d\"\n..N\xd8\n%d %d\n"
                         % (s, b * 2 + t, n0 + rnd.randint(-5000, 5000), e0 + rnd.randint(-5000, 5000)))
        data = "".join(parts).encode('latin-1')
        out.write(data)
        size += len(data)
        b += 1
    out.write(b".SLUTT\n")
PY
fi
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
# Rows for the topographic file's object types.
printf '%s\n' 'Kotelinje;2001;HDB;L;2001;2;1;0;1;0;0;KRYSS;1;1;1 !Kotelinje' \
  'Terrengpunkt;2101;HDB;P;2101;3;0;0;1;0;0;KRYSS;1;1;0 !Terrengpunkt' \
  'Stedsnavn;9001;RUT;T;9001;7;0;0;1;25;25;KRYSS;1;1;0 !Stedsnavn' >> "$dir/tema.tem"
cat > "$dir/mdlhost.cfg" <<CFG
MS_USERPREF = $dir/mdlhost.upf
ZV_DIR = $dir/
ZVZERA_TEMP = $dir/tmp/
ZVZERA_CELL = $root/samples/zvzera.cel
CFG
mkdir -p "$dir/zvzera"
cat > "$dir/zvzera/zvzera.tag" <<TAG
..TEMA ZERA TEMA 3 1 0 0 0
..DATO ZERA DATO 1 2 0 0 0
..KVALITET ZERA KVALITET 1 2 0 0 0
..OBJTYPE ZERA OBJTYPE 3 1 0 0 0
..* ZERA ANDRE 3 1 0 0 0
TAG
job() { # NAME DGN-DIR
  cat > "$dir/$1.job" <<JOB
Type: IMPORT
Temafil: $dir/tema.tem
Seedfil: $root/samples/seed3d.dgn
Loggfil: $dir/logs/$1.log
Brytere-import: 1 $tags 0 0 0 2
ZERA-dir: $dir/
DGN-dir: $dir/$2/
Filnavn: * $name.zer
JOB
}
job import dgn
job import2 dgn2
import_run() { # NAME BUILD DGN-DIR
  rm -f "$dir/$3/$name.dgn"
  bench_time "$1" "$2/bin/mdlhost" -q -c "$dir/mdlhost.cfg" -k "mdl load zvzera MS_INITAPPS -i$dir/$1.job -i$dir/$1.rep"
}
kart_run() { # NAME BUILD
  bench_time "$1" "$2/bin/kartimport" "$zera" "$dir/tema.tem" "$dir/$1.log" "$dir/$1.xml"
}
rows_run() { # the rows and the features alone, from build's import
  [ -x "$build/bin/dgnrows_bench" ] || return 0
  DGN_ROWS_FROM="$dir/dgn/$name.dgn" DGN_ROWS_DIR="$dir/tmp" "$build/bin/dgnrows_bench" \
    --benchmark_format=csv 2>/dev/null > "$dir/logs/rows.csv"
  # name,iterations,real_time,cpu_time,... in seconds
  local w p
  read -r w p < <(awk -F, '/ImportRows\/1/ { print $3, $4 }' "$dir/logs/rows.csv")
  bench_record rows "$w" "$p"
  read -r w p < <(awk -F, '/ImportRows\/0/ { print $3, $4 }' "$dir/logs/rows.csv")
  bench_record features "$w" "$p"
}
bench_init
for ((r = 1; r <= runs; r++)); do
  if ((r % 2)); then
    import_run import "$build" dgn
    kart_run kartimport "$build"
    if [ -n "$build2" ]; then
      import_run import2 "$build2" dgn2
      kart_run kartimport2 "$build2"
    fi
  else
    if [ -n "$build2" ]; then
      kart_run kartimport2 "$build2"
      import_run import2 "$build2" dgn2
    fi
    kart_run kartimport "$build"
    import_run import "$build" dgn
  fi
  rows_run
done
dgn="$dir/dgn/$name.dgn"
echo "scripts/bench-import.sh $mb $dir (RUNS=$runs BUILD=$build${build2:+ BUILD2=$build2}); medians of $runs rounds, processor time = user + system"
echo "ZERA file $(stat -c %s "$zera") bytes; design file $(stat -c %s "$dgn") bytes"
# Bytes an element by SQLite's own page count per table and index.
python3 - "$dgn" <<'PY'
import os, sqlite3, sys
c = sqlite3.connect(sys.argv[1])
n = c.execute("select count(*) from dgn_elements").fetchone()[0] or 1
print("%d elements, %.1f bytes an element:" % (n, os.path.getsize(sys.argv[1]) / n), end="")
try:
    rows = c.execute("select name, sum(pgsize) from dbstat group by name order by 2 desc").fetchall()
    size = os.path.getsize(sys.argv[1])
    print("".join("  %s %.1f" % (t, b / n) for t, b in rows if b >= size / 100))
except sqlite3.Error as e:
    print(" (no page counts: %s)" % e)
# What each column of the element rows (and of the feature rows, in a file of
# two rows an element) takes in SQLite's record format: its type code in the
# record header and its value; the row's own cost (cell pointer, sizes, the
# key) as "row".
def varint(v):
    n = 1
    while v >= 0x80 and n < 9:
        v >>= 7
        n += 1
    return n
def intsize(v):
    if v in (0, 1):
        return 0
    for b, lim in ((1, 1 << 7), (2, 1 << 15), (3, 1 << 23), (4, 1 << 31), (6, 1 << 47)):
        if -lim <= v < lim:
            return b
    return 8
def cost(v):
    if v is None:
        return 1
    if isinstance(v, int):
        return 1 + intsize(v)
    if isinstance(v, float):  # a whole REAL goes to disk as an integer
        return 1 + (intsize(int(v)) if v.is_integer() and abs(v) < 2 ** 47 else 8)
    b = len(v.encode() if isinstance(v, str) else v)
    return varint(2 * b + 13) + b
def columns(table):
    names = [r[1] for r in c.execute("pragma table_info(\"%s\")" % table)]
    pk = [r[1] for r in c.execute("pragma table_info(\"%s\")" % table) if r[5]]
    tot = dict.fromkeys(names, 0)
    tot["row"] = 0
    for row in c.execute("select * from \"%s\"" % table):
        body = 0
        for k, v in zip(names, row):
            x = 1 if k in pk else cost(v)  # the key is a NULL in the record
            tot[k] += x
            body += x
        tot["row"] += 2 + varint(body) + varint(row[names.index(pk[0])] if pk else 0) + 1
    return tot
tables = ["dgn_elements"] + [r[0] for r in c.execute(
    "select m.feature_table from dgn_models m join sqlite_master s on s.name = m.feature_table and s.type = 'table'")]
for t in tables:
    tot = columns(t)
    print("  %s, bytes an element: %s; together %.1f" % (t, ", ".join("%s %.1f" % (k, b / n) for k, b in tot.items()),
                                                     sum(tot.values()) / n))
PY
bench_row "kartimport (the floor)" kartimport
bench_row "batch import" import kartimport
[ -s "$dir/times/rows" ] && bench_row "its rows alone" rows kartimport
[ -s "$dir/times/features" ] && bench_row "the features alone" features kartimport
if [ -n "$build2" ]; then
  bench_row "kartimport, BUILD2" kartimport2
  bench_row "batch import, BUILD2" import2 kartimport2
  echo "batch import, BUILD2 / BUILD, pairs: $(bench_pairs import2 import)"
fi
bench_footer
if [ "$callgrind" = 1 ]; then
  rm -f "$dgn"
  bench_callgrind import "$zera" -- "$build/bin/mdlhost" -q -c "$dir/mdlhost.cfg" \
    -k "mdl load zvzera MS_INITAPPS -i$dir/import.job -i$dir/import.rep"
  bench_callgrind kartimport "$zera" -- "$build/bin/kartimport" "$zera" "$dir/tema.tem" "$dir/kartimport.log" "$dir/kartimport.xml"
  if [ -n "$build2" ]; then
    rm -f "$dir/dgn2/$name.dgn"
    bench_callgrind import2 "$zera" -- "$build2/bin/mdlhost" -q -c "$dir/mdlhost.cfg" \
      -k "mdl load zvzera MS_INITAPPS -i$dir/import2.job -i$dir/import2.rep"
    bench_callgrind kartimport2 "$zera" -- "$build2/bin/kartimport" "$zera" "$dir/tema.tem" "$dir/kartimport2.log" "$dir/kartimport2.xml"
  fi
  echo "instructions (callgrind, one run each):"
  bench_ir_row "kartimport (the floor)" kartimport
  bench_ir_row "batch import" import kartimport
  if [ -n "$build2" ]; then
    bench_ir_row "kartimport, BUILD2" kartimport2
    bench_ir_row "batch import, BUILD2" import2 kartimport2
  fi
  bench_ir_commands
fi
