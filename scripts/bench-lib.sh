# Shared by scripts/bench-import.sh and scripts/bench-export.sh: rounds,
# medians, ratios to a floor, instruction counts.  Sourced, not run.
#
# The machines are shared, so a time alone says little: each road runs in
# rounds beside its floor, in turn (road first in odd rounds, floor first in
# even ones, so a drift of the machine's speed falls on both), and what is
# quoted is the median of each and the ratio road / floor in processor time
# (user + system, which the load changes less than the wall clock), with the
# machine's load before and after.
#
# BENCH_DIR must be set; each figure's runs collect in $BENCH_DIR/times/NAME
# as lines "wall processor peak-KB" (peak 0 where unknown).

bench_init() {
  mkdir -p "$BENCH_DIR/times" "$BENCH_DIR/callgrind" "$BENCH_DIR/logs"
  rm -f "$BENCH_DIR"/times/* "$BENCH_DIR"/callgrind/*
  bench_load0=$(uptime)
}

# bench_time NAME COMMAND...: one run of a whole process under /usr/bin/time.
bench_time() {
  local name=$1 t
  shift
  t="$BENCH_DIR/times/$name.tmp"
  /usr/bin/time -o "$t" -f "%e %U %S %M" "$@" >"$BENCH_DIR/logs/$name.out" 2>&1 || {
    echo "$name failed: $*" >&2
    cat "$BENCH_DIR/logs/$name.out" >&2
    return 1
  }
  # /usr/bin/time writes its own line last.
  tail -n 1 "$t" | awk '{ printf "%s %.3f %s\n", $1, $2 + $3, $4 }' >> "$BENCH_DIR/times/$name"
  rm -f "$t"
}

# bench_record NAME WALL PROCESSOR [PEAK-KB]: a figure a program timed itself.
bench_record() {
  echo "$2 $3 ${4:-0}" >> "$BENCH_DIR/times/$1"
}

# bench_median NAME FIELD (1 wall, 2 processor, 3 peak)
bench_median() {
  [ -s "$BENCH_DIR/times/$1" ] || { echo 0; return; }
  cut -d' ' -f"$2" "$BENCH_DIR/times/$1" | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# bench_pairs ROAD FLOOR: the ratio of processor time round by round, as
# "median (min to max)".
bench_pairs() {
  paste -d' ' <(cut -d' ' -f2 "$BENCH_DIR/times/$1") <(cut -d' ' -f2 "$BENCH_DIR/times/$2") |
    awk '$2 > 0 { print $1 / $2 }' | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) { print "-"; exit }
           m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
           printf "%.2f (%.2f to %.2f)\n", m, v[1], v[NR] }'
}

# bench_row LABEL NAME [FLOOR]: one line of the summary.
bench_row() {
  local w p m
  w=$(bench_median "$2" 1)
  p=$(bench_median "$2" 2)
  m=$(bench_median "$2" 3)
  printf "%-34s %8.3f s wall %8.3f s processor" "$1" "$w" "$p"
  if [ -n "${3:-}" ]; then
    printf "  %6.2fx floor, pairs %s" "$(awk -v a="$p" -v b="$(bench_median "$3" 2)" 'BEGIN { print (b > 0 ? a / b : 0) }')" \
      "$(bench_pairs "$2" "$3")"
  fi
  [ "${m%.*}" -gt 0 ] 2>/dev/null && printf "  %d KB peak" "${m%.*}"
  printf "\n"
}

# bench_footer: the load before and after.
bench_footer() {
  echo "load before: $bench_load0"
  echo "load after:  $(uptime)"
}

# bench_callgrind NAME INPUT [VALGRIND-OPTION...] -- COMMAND...: the
# instructions one run executes (callgrind's Ir total), saved with its input
# and command so the count can be repeated.
bench_callgrind() {
  local name=$1 input=$2 out ir
  shift 2
  local opts=()
  while [ "$1" != "--" ]; do opts+=("$1"); shift; done
  shift
  out="$BENCH_DIR/callgrind/$name.out"
  valgrind --tool=callgrind --callgrind-out-file="$out" "${opts[@]}" "$@" \
    >"$BENCH_DIR/logs/$name.callgrind.log" 2>&1 || {
    echo "$name under callgrind failed: $*" >&2
    tail -n 20 "$BENCH_DIR/logs/$name.callgrind.log" >&2
    return 1
  }
  ir=$(awk '/^(summary|totals):/ { print $2; exit }' "$out")
  echo "$ir" > "$BENCH_DIR/callgrind/$name.ir"
  {
    printf "%s: %s instructions; input %s; valgrind --tool=callgrind" "$name" "$ir" "$input"
    printf " %q" "${opts[@]}" "$@"
    printf "\n"
  } > "$BENCH_DIR/callgrind/$name.txt"
}

# bench_ir_row LABEL NAME [FLOOR]
bench_ir_row() {
  local a b
  a=$(cat "$BENCH_DIR/callgrind/$2.ir")
  printf "%-34s %16s instructions" "$1" "$a"
  if [ -n "${3:-}" ]; then
    b=$(cat "$BENCH_DIR/callgrind/$3.ir")
    printf "  %6.2fx floor" "$(awk -v a="$a" -v b="$b" 'BEGIN { print a / b }')"
  fi
  printf "\n"
}

# bench_ir_commands: each count's input and command.
bench_ir_commands() {
  cat "$BENCH_DIR"/callgrind/*.txt 2>/dev/null | sed 's/^/  /'
}
