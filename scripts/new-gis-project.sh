#!/usr/bin/env bash
# Makes a GIS project in a SQLite file (the default) or, given
# "pg:CONNINFO", in a PostgreSQL database.  Without a theme table the
# project is empty: the catalogue tables only (categories, features, maps,
# the table and join catalogues).  With one it is ready for ZERA data: the
# GIS build's set-up adds the ZERA tables, a category per FKB group and a
# feature per theme, with the four templates for unknown themes.  An SQL
# file given after the theme table then runs in the project's database
# with the database's own client (sqlite3 or psql): the project's own
# attribute tables, say.
#   scripts/new-gis-project.sh out/prosjekt.db
#   scripts/new-gis-project.sh out/prosjekt.db samples/tema.tem
#   scripts/new-gis-project.sh out/prosjekt.db samples/tema.tem samples/gisprosjekt.sql
set -euo pipefail
[ $# -ge 1 ] && [ $# -le 3 ] || { echo "usage: $0 PROJECT [THEMETABLE [SQLFILE]]   (PROJECT a file, or pg:CONNINFO)" >&2; exit 2; }
project=$1
themes=${2:-}
sql=${3:-}
if [ -n "$themes" ]; then
  [ -r "$themes" ] || { echo "$0: cannot read the theme table $themes" >&2; exit 2; }
  themes=$(cd "$(dirname "$themes")" && pwd)/$(basename "$themes")
fi
if [ -n "$sql" ]; then
  [ -r "$sql" ] || { echo "$0: cannot read the SQL file $sql" >&2; exit 2; }
  sql=$(cd "$(dirname "$sql")" && pwd)/$(basename "$sql")
fi
# A file project named relative to where the script was called from.
case $project in
  pg:* | postgres://* | postgresql://* | /*) ;;
  *) project=$(pwd)/$project ;;
esac
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DZERA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ -z "$themes" ]; then
  cmake --build build-release --target mdlhost_program >/dev/null
  build-release/bin/mdlhost -k "gis create $project" -k "gis open $project" -k exit
  echo "GIS project $project made"
  exit 0
fi
cmake --build build-release --target mdlhost_program ZvZeraGG >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The GIS build in place of the CAD build, its settings kept apart from the
# user's, the theme table as its theme file.
cat >"$work/oppsett.cfg" <<CFG
MS_MDL = $(pwd)/build-release/lib/gis
MDLHOST_GISPROJECT = $project
ZVZERA_TEMAFIL = $themes
MS_USERPREF = $work/user.upf
MDLHOST_USERPREF = $work/host.upf
CFG
build-release/bin/mdlhost -c "$work/oppsett.cfg" -k "gis create $project" -k "mdl load zvzera" \
  -k "zvzera gg opprett kategorier" -k "zvzera avslutt" -k exit
if [ -n "$sql" ]; then
  case $project in
    pg:*) psql -q -v ON_ERROR_STOP=1 "${project#pg:}" -f "$sql" ;;
    postgres://* | postgresql://*) psql -q -v ON_ERROR_STOP=1 "$project" -f "$sql" ;;
    *) sqlite3 -bail "$project" <"$sql" ;;
  esac
  echo "GIS project $project made from $themes and $sql"
else
  echo "GIS project $project made from $themes"
fi
