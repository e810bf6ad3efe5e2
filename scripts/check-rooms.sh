#!/usr/bin/env bash
# Checks that every room keeps to what it may see: builds each deliberate
# violation listed by cmake/ZeraRooms.cmake in a configured build directory
# ($1, default build-test) and fails when one of them builds, or when a
# header its room may see does not.  No source may reach another folder's
# header by a relative path ("../", in quotes or angle brackets), which no
# include directory can stop.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build-test}"
list="$build/rooms/checks.txt"
[ -s "$list" ] || { echo "check-rooms: no $list; configure $build first" >&2; exit 2; }

status=0
relative=$(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]*\.\./' \
             engine host zvlib zeraapp zeragg zeraedit --include='*.cpp' --include='*.h' || true)
if [ -n "$relative" ]; then
  echo "check-rooms: includes that climb out of their folder:" >&2
  echo "$relative" >&2
  status=1
fi

# The application sees the GIS build through its own gisbygg.h, never by a
# header of zeragg/; the database module's face is the one it may include.
gg=$(find zeragg -name '*.h' ! -name zeraggdb.h -printf '%f\n' | sort -u | sed 's/\./\\./g' | paste -sd'|')
upward=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]([^>\"]*/)?($gg)[>\"]" \
           zeraapp --include='*.cpp' --include='*.h' || true)
if [ -n "$upward" ]; then
  echo "check-rooms: the application includes headers of the GIS build (declare what it needs in zeraapp/gisbygg.h):" >&2
  echo "$upward" >&2
  status=1
fi

# Stale objects would pass for a build: every check compiles afresh.
targets=()
while read -r target _; do
  targets+=("$target")
  rm -rf "$build/CMakeFiles/$target.dir"
done <"$list"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
cmake --build "$build" --target "${targets[@]}" -- -k 0 >"$log" 2>&1 || true

built() { compgen -G "$build/CMakeFiles/$1.dir/rooms/*.o" >/dev/null; }
walls=0
while read -r target expect room header; do
  if built "$target"; then
    if [ "$expect" = FAILS ]; then
      echo "check-rooms: $room reaches $header, which lies outside its room" >&2
      status=1
    fi
  elif [ "$expect" = BUILDS ]; then
    echo "check-rooms: $room cannot build with $header, which it may see:" >&2
    grep -A3 "$target" "$log" | head -8 >&2
    status=1
  else
    walls=$((walls + 1))
  fi
done <"$list"

# A weak undefined name that only a room above defines is a call up that
# no include shows: the objects of every room, from the build, tell.
rooms="$build/rooms/objects.txt"
[ -s "$rooms" ] || { echo "check-rooms: no $rooms; configure $build first" >&2; exit 2; }
names=$(mktemp -d)
trap 'rm -f "$log"; rm -rf "$names"' EXIT
while read -r room _; do
  mapfile -t objects <"$build/rooms/objects/$room.txt"
  for o in "${objects[@]}"; do
    [ -z "$o" ] || [ -f "$o" ] || { echo "check-rooms: $o not built; build $build first" >&2; exit 2; }
  done
  nm --defined-only -g "${objects[@]}" 2>/dev/null | awk 'NF == 3 { print $3 }' | sort -u >"$names/$room.def"
  nm --undefined-only "${objects[@]}" 2>/dev/null | awk '$1 == "w" || $1 == "v" { print $2 }' | sort -u >"$names/$room.weak"
done <"$rooms"
weak=0
while read -r room below; do
  # What the room and the rooms it links define may stay weak.
  defs=("$names/$room.def")
  for b in $below; do
    [ -f "$names/$b.def" ] && defs+=("$names/$b.def")
  done
  sort -u "${defs[@]}" >"$names/own"
  comm -23 "$names/$room.weak" "$names/own" >"$names/open"
  # A room above is one that links this one.
  while read -r other linked; do
    case " $linked " in *" $room "*) ;; *) continue ;; esac
    while read -r name; do
      echo "check-rooms: $room leaves $name weak and undefined for $other, a room above it, to define" >&2
      status=1
    done < <(comm -12 "$names/open" "$names/$other.def")
  done <"$rooms"
  weak=$((weak + 1))
done <"$rooms"
[ $status -eq 0 ] && echo "check-rooms: every room holds ($walls walls, $(wc -l <"$list") checks; no weak name of its $weak rooms calls up)"
exit $status
