#!/usr/bin/env bash
# Sets everything up, builds, and runs two batch jobs through mdlhost on the
# bundled samples: samples/eksempel.zer and samples/flater.zer imported into
# new design files made from samples/seed3d.dgn, then those designs exported
# back to ZERA; then a GIS project made from samples/tema.tem takes the
# same samples through the GIS build (samples/ggimport.job), each into map
# files of its own name; then the editing tool, Zera, loaded beside the GIS
# build, edits, applies and searches the ZERA data of two of its elements
# (samples/zera.scr).  Reports, logs, design files, ZERA files and the GIS
# project land in out/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DZERA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release

# A fresh run: only what this script made before goes.
rm -rf out/dgn out/zera out/logs out/tmp out/gis out/import.rep out/eksport.rep out/ggimport.rep out/zvzera.upf \
  out/mdlhost.upf out/zera.log
mkdir -p out/dgn out/zera out/logs out/tmp out/gis/kart out/gis/indeks

batch() { # JOB REPORT
  build-release/bin/mdlhost -q -c samples/mdlhost.cfg -k "mdl load zvzera MS_INITAPPS -i$1 -i$2"
}
batch samples/import.job out/import.rep
batch samples/eksport.job out/eksport.rep
# The GIS project, with a table for the features' rows, and the GIS import.
scripts/new-gis-project.sh out/gis/prosjekt.db samples/tema.tem samples/gisprosjekt.sql >/dev/null
build-release/bin/mdlhost -q -c samples/gis.cfg -k "mdl load zvzera MS_INITAPPS -isamples/ggimport.job -iout/ggimport.rep"

# The reports and logs are ISO 8859-1, the terminal UTF-8.
utf8() { iconv -f ISO-8859-1 -t UTF-8; }
last_line() { grep -a 'ZERA-filer er' "$1" | utf8; }
features() { # design elements as a GIS tool sees them
  ogrinfo -ro -so "$1" model_1 2>/dev/null | sed -n 's/^Feature Count: //p'
}
zera_elements() { grep -ac '^\.[A-Z]' "$1" | awk '{ print $1 - 2 }'; } # without .HODE and .SLUTT
size() { echo "$(stat -c %s "$1") bytes"; }

echo
echo "Import (samples/import.job, report out/import.rep): $(last_line out/import.rep)"
for f in out/dgn/*.dgn; do
  printf '  %-24s %4s design elements  %6s\n' "$f" "$(features "$f")" "$(size "$f")"
done
echo "Export (samples/eksport.job, report out/eksport.rep): $(last_line out/eksport.rep)"
for f in out/zera/*.zer; do
  printf '  %-24s %4s ZERA elements    %6s\n' "$f" "$(zera_elements "$f")" "$(size "$f")"
done
echo "GIS import into out/gis/prosjekt.db (samples/ggimport.job, report out/ggimport.rep): $(last_line out/ggimport.rep)"
sqlite3 -separator ' ' out/gis/prosjekt.db \
  "select m.mapname, (select count(*) from objekt o where o.mapid = m.mslink) from maps m order by m.mslink" |
  while read -r map rows; do
    printf '  %-28s %4s elements %4s rows\n' "out/gis/kart/$map" "$(features "out/gis/kart/$map")" "$rows"
  done
echo "  register of imported files (zera_import): $(sqlite3 out/gis/prosjekt.db 'select count(*) from zera_import') files," \
  "$(sqlite3 out/gis/prosjekt.db 'select count(*) from hode') head rows," \
  "$(sqlite3 out/gis/prosjekt.db 'select count(*) from genattr') general-attribute rows"
echo "Logs of each conversion: out/logs/ (inn001.log ... for the import, ut001.log ... for the export, gis001.log ... for the GIS import)"
echo "Open a design in a GIS tool: ogrinfo out/dgn/flater.dgn model_1, or add it to QGIS as a GeoPackage;"
echo "the GIS project's map files likewise (out/gis/kart/), its tables with sqlite3 out/gis/prosjekt.db"

# The editing tool beside the GIS build (samples/zera.scr): terrain points
# 2 and 4 of eksempel.hdb get a condition and a remark, and the search
# finds them again.
rows() { # the condition and remark of the map's first elements
  sqlite3 -separator ' ' out/gis/prosjekt.db \
    "select o.mslink, coalesce(t.navn, '-'), coalesce(o.merknad, '-') from objekt o left join tilstand t on t.id = o.tilstandid
     where o.mapid = (select mslink from maps where mapname = 'eksempel.hdb') order by o.mslink limit 5"
}
echo "Zera (samples/zera.scr on out/gis/kart/eksempel.hdb, text window out/zera.log): rows of objekt (mslink, tilstand, merknad)"
before=$(rows)
zera_ok=1
build-release/bin/mdlhost -c samples/gis.cfg -s samples/zera.scr >out/zera.log 2>&1 || zera_ok=0
after=$(rows)
paste -d '|' <(echo "$before") <(echo "$after") | while IFS='|' read -r b a; do
  printf '  before %-24s after %s\n' "$b" "$a"
done
selected=$(sed -n 's/^Selection set: //p' out/zera.log)
echo "  the search selected ${selected:-nothing}"
echo "  the show dialog on terrain point 2 at the end:"
awk '/^Dialog 103:/ { block = "" } /^Dialog 103:/, /Vis hodedata/ { block = block "    " $0 "\n" } END { printf "%s", block }' out/zera.log
want_after=$'1 - -\n2 Svak Kontrolleres\n3 - -\n4 Svak Kontrolleres\n5 - -'
if [ "$zera_ok" != 1 ] || [ "$after" != "$want_after" ] || [ "$selected" != "2 elements at positions 2, 4" ]; then
  echo "The editing tool's run did not do what samples/zera.scr asks: see out/zera.log" >&2
  exit 1
fi

# Every item converted, or the run failed.
for rep in out/import.rep out/eksport.rep out/ggimport.rep; do
  items=$(grep -ac '^ZERA-\(Import \|Eksport\):' "$rep")
  converted=$(grep -a 'ZERA-filer er' "$rep" | awk '{ print $1 }')
  if [ "${converted:-0}" != "$items" ]; then
    echo "Not every item was converted: see $rep" >&2
    exit 1
  fi
done
