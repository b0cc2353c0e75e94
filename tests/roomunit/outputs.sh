#!/usr/bin/env bash
# The supervisor's output files (scripts/room-unit.sh, Tessalolog/<program>.out)
# stay bounded while a program runs and prints: at TESSALO_OUT_MAX_BYTES the
# file is begun anew at a line end, at most TESSALO_OUT_KEEP earlier files
# are kept, and what they keep is the latest output, whole and in order; a
# program that is started again finds its run before in .out.1, with the
# last line it printed, and Ctrl-C leaves no writer behind. The programs are
# stand-ins (tests/roomunit/stub_program.py) that print on demand, in a
# network namespace of the test's own with its own servers.
. "$(dirname "${BASH_SOURCE[0]}")/../services/nslib.sh"
BUILD=$WORK/build
. "$(dirname "${BASH_SOURCE[0]}")/unitlib.sh"
LOG=$VAR/unit/Tessalolog
MAX=4096 KEEP=3

mkdir -p "$BUILD/bin"
for p in NUVApiServer NUVPlayer NUVMouseServer NUVViewer PairFileServer CallBridge Tessalo; do
  cp "$ROOT/tests/roomunit/stub_program.py" "$BUILD/bin/$p"
  chmod 755 "$BUILD/bin/$p"
done
inns "$ROOT/scripts/services.sh" up >"$WORK/up.out" 2>&1 || { cat "$WORK/up.out"; fail "services.sh up failed"; }

ask_print() { # <port> <lines> <tag>: the stand-in on that port prints them
  local got
  got=$(ip netns exec "$NS" /usr/bin/python3 -c '
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=60)
s.sendall(("print %s %s\n" % (sys.argv[2], sys.argv[3])).encode())
print(s.makefile().readline().strip())' "$@") || fail "the stand-in on port $1 did not answer"
  [[ $got == printed ]] || fail "the stand-in on port $1 answered \"$got\""
}
# The lines of <tag> in the kept files, oldest first.
kept_lines() { # <program> <tag>
  local f
  for f in $(ls -r "$LOG/$1".out.* 2>/dev/null) "$LOG/$1.out"; do grep "^$2 " "$f" || true; done
}

echo "== a program that prints while it runs"
export TESSALO_OUT_MAX_BYTES=$MAX TESSALO_OUT_KEEP=$KEEP
start_unit
wait_out "Room unit running." 600
viewer=$(pid_of NUVViewer)
[[ -n $viewer ]] || { show_out; fail "no NUVViewer stand-in running"; }
# Rows: lines asked for at once. 300 lines are about 16 KiB, four files'
# worth; 2000 are far more than the files keep.
while read -r lines tag; do
  ask_print 9990 "$lines" "$tag"
  deadline=$((SECONDS + 30))
  until [[ $(kept_lines NUVViewer "$tag" | tail -n1) == "$tag $(printf '%06d' "$lines") "* ]]; do
    ((SECONDS < deadline)) || fail "$tag: the last line printed is not in $LOG/NUVViewer.out"
    sleep 0.2
  done
  # Bounded: no more than KEEP earlier files, none past twice the size, each
  # ending with a whole line.
  [[ ! -e $LOG/NUVViewer.out.$((KEEP + 1)) ]] || fail "$tag: more than $KEEP earlier files kept"
  for f in "$LOG"/NUVViewer.out*; do
    size=$(stat -c %s "$f")
    ((size <= 2 * MAX)) || fail "$tag: $f has $size bytes"
    [[ $size == 0 || $(tail -c1 "$f" | od -An -c | tr -d ' ') == '\n' ]] || fail "$tag: $f ends inside a line"
  done
  # What is kept is the latest output, whole and in order: the numbers count
  # up by one to the last one printed.
  kept_lines NUVViewer "$tag" | awk -v tag="$tag" -v last="$lines" '
    { n = $2 + 0; if (NR > 1 && n != prev + 1) { print tag ": line " n " after " prev; bad = 1 } prev = n }
    END { if (prev != last) { print tag ": the last line kept is " prev; bad = 1 } exit bad }' \
    || fail "$tag: the kept output has a gap or is out of order (above)"
  kept=$(kept_lines NUVViewer "$tag" | wc -l)
  echo "ok: $tag: $lines lines printed, the latest $kept kept in $(ls "$LOG"/NUVViewer.out* | wc -l) files"
done <<'ROWS'
300 first
2000 second
ROWS
[[ $(pid_of NUVViewer) == "$viewer" ]] || fail "the program was started again meanwhile"
(($(kept_lines NUVViewer second | wc -l) < 2000)) || fail "nothing of 2000 lines was dropped: the files are unbounded"

echo "== started again, the run before is in .out.1"
ask_print 9990 5 before-kill
kill -9 "$viewer"
wait_out "NUVViewer ended (killed by signal 9)" 60
wait_out "NUVViewer is back" 120
grep -q "^before-kill 000005 " "$LOG/NUVViewer.out.1" || fail "the last line of the run before is not in NUVViewer.out.1"
grep -qF "| before-kill 000005 " "$OUT" || fail "the supervisor's report does not end with the program's last line"
grep -q "^before-kill" "$LOG/NUVViewer.out" && fail "the new run's file holds the run before"
echo "ok: the run before in NUVViewer.out.1 and in the supervisor's report"

echo "== Ctrl-C"
kill -INT "$UNIT"
wait "$UNIT" || true
UNIT=""
grep -q 'nothing of the room unit is left running' "$OUT" || { show_out; fail "room-unit.sh did not stop cleanly"; }
inns "$ROOT/scripts/services.sh" down >/dev/null 2>&1
check_nothing_left "after Ctrl-C"
echo "PASS"
