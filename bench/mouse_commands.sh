#!/usr/bin/env bash
# Pointer records handled per second by the real NUVMouseServer on port 9989
# ("M", a move of the user's overlay, each acknowledged with "\r\n"), on 1,
# 50, 200 and 500 connections that each keep one record outstanding, beside
# a bare server that reads the same records and makes the same X calls
# (bench/bare_mouse.c, built here with cc; slices of the two take turns),
# with each server's processor time per record (user + system, over the
# records only), their ratio, and the growth of the time per record from 50
# to 200 and from 200 to 500 connections. Then one busy connection among 50
# and among 200 open ones that stay silent (each has made its handshake and
# hidden its overlay, as a connected participant between moves; each busy
# one has shown its overlay before). Last, the resident memory of both
# servers before any connection, after a first pass of 200 connections that
# each make their handshake, show their overlay and close, and at the end
# (after the rows and further passes, every connection closed): what a
# server keeps of the connections it has served (the bare server shows what
# flat is).
#
#   ip netns exec NAME bench/mouse_commands.sh [build-dir] [records-per-figure] [passes]
#
# The servers run on an X server of their own (Xvfb, 1920x1080) with a
# scratch data folder. Port 9989 is fixed: run it in a network namespace of
# your own (outside one it waits for the lock the tests take). A step that
# fails, or a wait that runs out (each says what it waited for), ends the
# run with a message and a non-zero status.
set -euo pipefail
. "$(dirname "$0")/quick.sh"

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$ROOT/build}}
COUNT=${2:-$(bench_pick 20000 2000)}
PASSES=${3:-$(bench_pick 5 2)}
BIN=$BUILD/bin/NUVMouseServer
[[ -x $BIN ]] || { echo "no $BIN: build the NUVMouseServer target first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
command -v cc >/dev/null || { echo "no C compiler (cc) for the bare server" >&2; exit 1; }
PY=/usr/bin/python3
[[ -x $PY ]] || PY=python3

WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
SERVER_PID= XVFB_PID= BARE_PID=
cleanup() {
  exec 7>&- 2>/dev/null || true   # the bare server ends with its input
  for p in $SERVER_PID $BARE_PID $XVFB_PID; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/home/config" "$WORK/runtime"
chmod 700 "$WORK/runtime"
# 500 connections from this one address: more than a unit allows one peer.
printf '[mouse]\nmax_connections=1024\nmax_connections_per_address=1024\n' >"$WORK/home/config/unit.ini"

cc -O2 -o "$WORK/bare_mouse" "$ROOT/bench/bare_mouse.c" -lX11 -lXtst 2>"$WORK/cc.out" \
  || { echo "the bare server bench/bare_mouse.c did not build:" >&2; cat "$WORK/cc.out" >&2; exit 1; }

. "$ROOT/bench/ports.sh"
bench_hold_port 9989

Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset 5>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do grep -q '^[0-9][0-9]*$' "$WORK/display" 2>/dev/null && break; sleep 0.1; done
grep -q '^[0-9][0-9]*$' "$WORK/display" || { echo "Xvfb did not give its display within 10 s" >&2; cat "$WORK/xvfb.log" >&2; exit 1; }
export DISPLAY=:$(cat "$WORK/display")

TESSALO_HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/runtime QT_LOGGING_RULES='*.debug=false' \
  "$BIN" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!

# The bare server's input is this script's descriptor 7: it ends when that closes.
mkfifo "$WORK/bare.in"
"$WORK/bare_mouse" <"$WORK/bare.in" >"$WORK/bare.port" 2>"$WORK/bare.log" &
BARE_PID=$!
exec 7>"$WORK/bare.in"
for _ in $(seq 100); do grep -q '^[0-9][0-9]*$' "$WORK/bare.port" 2>/dev/null && break; sleep 0.1; done
grep -q '^[0-9][0-9]*$' "$WORK/bare.port" \
  || { echo "the bare server gave no port within 10 s" >&2; cat "$WORK/bare.log" >&2; exit 1; }

rc=0
BENCH_DIR=$(dirname "$0") "$PY" - "$COUNT" "$SERVER_PID" "$BARE_PID" "$(cat "$WORK/bare.port")" "$PASSES" <<'PYEOF' || rc=$?
import os, sys
sys.path.insert(0, os.environ['BENCH_DIR'])
import benchlib
import socket, time

count, pid, bare_pid, bare_port, passes = (int(a) for a in sys.argv[1:6])
PORT = 9989
SERVERS = (("NUVMouseServer", PORT, pid), ("bare server", bare_port, bare_pid))

def record(kind, x=0, y=0, key=0, name=""):
    """The pointer record as the clients write it (padded to 65 bytes)."""
    r = "<CMD><T>%s</T><K>%d</K><X>%g</X><Y>%g</Y><N>%s</N></CMD>" % (kind, key, x, y, name)
    return (r + "-" * max(0, 65 - len(r))).encode()

for name, port, _ in SERVERS:
    end = time.monotonic() + 20
    while True:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=0.5).close()
            break
        except OSError:
            if time.monotonic() > end:
                raise SystemExit("%s did not listen on port %d within 20 s" % (name, port))
            time.sleep(0.1)

# Each connection makes its handshake; a busy one shows its overlay (the
# overlay's window is made at its first show, which is no part of a
# record's cost), an idle one hides it, as the client does.
move = record("M", 640, 360)
busy_login = record("R", 1000, 0, 1000, "bench") + move
idle_login = record("R", 1000, 0, 1000, "bench") + record("MH")
ack = lambda b: 2 if len(b) >= 2 else 0
before = {name: benchlib.rss_kib(p) for name, _, p in SERVERS}
print("NUVMouseServer resident memory before: %d KiB" % before["NUVMouseServer"])
# What a server keeps of the connections it has served: passes of 200 that
# each make their handshake, show their overlay and close. After each pass
# the servers get time to let go of what the connections held (the product
# gives its freed heap back a second after the last close).
PASS_CONNS = 200
def one_pass(port):
    socks = []
    for _ in range(PASS_CONNS):
        s = socket.create_connection(("127.0.0.1", port), timeout=30)
        s.sendall(busy_login)
        socks.append(s)
    for s in socks:
        got = b""
        while got.count(b"\r\n") < 2:
            try:
                data = s.recv(4096)
            except socket.timeout:
                raise SystemExit("port %d did not answer a handshake and a move within 30 s" % port)
            if not data:
                raise SystemExit("a connection to port %d closed before its handshake and move were answered" % port)
            got += data
    for s in socks:
        s.close()

served = {name: 0 for name, _, _ in SERVERS}
first = {}
for name, port, p in SERVERS:
    one_pass(port)
    served[name] += PASS_CONNS
    benchlib.wait_quiet(p, 1.5)
    first[name] = benchlib.rss_kib(p)
print("%-34s %22s %22s %9s" % ("records: %d per figure" % count, "NUVMouseServer", "bare server", "server/"))
print("%-34s %22s %22s %9s" % ("", "per second (us/record)", "per second (us/record)", "bare"))
# Slices of the figures take turns (each count, each server), so a change
# of the machine's load meets them alike.
SLICES = 5
COUNTS = (1, 50, 200, 500)
took = {(s, n): [0.0, 0.0] for s, _, _ in SERVERS for n in COUNTS}
for _ in range(SLICES):
    for n in COUNTS:
        for name, port, p in SERVERS:
            rate, us = benchlib.all_busy(port, p, move, ack, n, count // SLICES, busy_login)
            served[name] += n
            took[(name, n)][0] += (count // SLICES) / rate
            took[(name, n)][1] += us / SLICES
per_record = {key: t[1] for key, t in took.items()}
for n in COUNTS:
    cells = ["%10.0f/s (%5.1f)" % (count // SLICES * SLICES / took[(name, n)][0], took[(name, n)][1])
             for name, _, _ in SERVERS]
    print("%-34s %22s %22s %9.2f" % ("\"M\", %d connection%s busy" % (n, "" if n == 1 else "s"), cells[0], cells[1],
                                     per_record[("NUVMouseServer", n)] / per_record[("bare server", n)]))
for lo, hi in ((50, 200), (200, 500)):
    print("server time per record, %d / %d busy connections: %.2f (goal: at most 1.2); the bare server: %.2f"
          % (hi, lo, per_record[("NUVMouseServer", hi)] / per_record[("NUVMouseServer", lo)],
             per_record[("bare server", hi)] / per_record[("bare server", lo)]))
# A server's connections are mostly idle between records: its cost per
# record must not grow with the number it holds.
benchlib.busy_among_idle_rows('"M"', PORT, pid, move, ack, count, idle_login, busy_login, record("MH"))
served["NUVMouseServer"] += SLICES * (50 + 200)

for name, port, p in SERVERS:
    for _ in range(passes - 1):
        one_pass(port)
        served[name] += PASS_CONNS
    benchlib.wait_quiet(p, 1.5)
print("resident memory before any connection, after a first pass of %d connections that each show their overlay "
      "and close, and at the end with every connection closed:" % PASS_CONNS)
for name, _, p in SERVERS:
    last = benchlib.rss_kib(p)
    print("  %-16s %8d KiB before, %8d KiB after the first pass, %8d KiB after %d connections: %+d KiB over its "
          "start, %.2f KiB kept per connection served after the first pass (goal: flat, under 1 KiB)"
          % (name, before[name], first[name], last, served[name], last - before[name],
             (last - first[name]) / max(1, served[name] - PASS_CONNS)))
print("NUVMouseServer resident memory after: %d KiB (before: %d KiB)" % (benchlib.rss_kib(pid), before["NUVMouseServer"]))
for name, _, p in SERVERS:
    if benchlib.rss_kib(p) == 0:
        raise SystemExit("%s has ended during the run" % name)
PYEOF
if ((rc != 0)); then
  echo "mouse_commands.sh: a step failed (above); the end of NUVMouseServer's output:" >&2
  tail -n 20 "$WORK/server.log" >&2
  exit "$rc"
fi
