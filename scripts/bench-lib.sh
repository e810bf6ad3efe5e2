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

# bench_time NAME COMMAND...: one run of a whole process, its processor
# time from the kernel's accounting of the finished child (wait4), to the
# microsecond (/usr/bin/time prints only hundredths); the peak from
# /usr/bin/time, a small parent whose own memory does not mask the
# command's (its own processor time, about a millisecond, is counted in).
bench_time() {
  local name=$1
  shift
  python3 -c '
import os, subprocess, sys, time
with open(sys.argv[1], "wb") as out:
    t0 = time.monotonic()
    p = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", sys.argv[2] + ".peak"] + sys.argv[3:],
                         stdout=out, stderr=subprocess.STDOUT)
    _, status, r = os.wait4(p.pid, 0)
    wall = time.monotonic() - t0
    p.returncode = rc = os.waitstatus_to_exitcode(status)
if rc != 0:
    sys.exit("exit status %d: %s" % (rc, " ".join(sys.argv[3:])))
with open(sys.argv[2], "a") as f:
    f.write("%.4f %.4f %s\n" % (wall, r.ru_utime + r.ru_stime, open(sys.argv[2] + ".peak").read().split()[-1]))
os.remove(sys.argv[2] + ".peak")
' "$BENCH_DIR/logs/$name.out" "$BENCH_DIR/times/$name" "$@" || {
    echo "$name failed" >&2
    tail -n 20 "$BENCH_DIR/logs/$name.out" >&2
    return 1
  }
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
