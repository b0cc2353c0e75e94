#!/usr/bin/env bash
# Pointer records handled per second by the real NUVMouseServer on port 9989
# ("M", a move of the user's overlay, each acknowledged with "\r\n"), on 1,
# 50 and 200 connections that each keep one record outstanding, and on one
# busy connection among 50 and among 200 open ones that stay silent (each
# has made its handshake and hidden its overlay, as a connected participant
# between moves; each busy one has shown its overlay before), with the server's processor time per record (user +
# system, from /proc, over the records only) and its growth from 50 to 200
# connections.
#
#   ip netns exec NAME bench/mouse_commands.sh [build-dir] [records-per-figure]
#
# The server runs on an X server of its own (Xvfb, 1920x1080) with a scratch
# data folder. Port 9989 is fixed: run it in a network namespace of your own
# (outside one it waits for the lock the tests take). Its resident memory is
# printed before the first record and after the last.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$ROOT/build}}
COUNT=${2:-20000}
BIN=$BUILD/bin/NUVMouseServer
[[ -x $BIN ]] || { echo "no $BIN: build the NUVMouseServer target first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
PY=/usr/bin/python3
[[ -x $PY ]] || PY=python3

WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
SERVER_PID= XVFB_PID=
cleanup() {
  for p in $SERVER_PID $XVFB_PID; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/home/config" "$WORK/runtime"
chmod 700 "$WORK/runtime"
# 200 connections from this one address: more than a unit allows one peer.
printf '[mouse]\nmax_connections=1024\nmax_connections_per_address=1024\n' >"$WORK/home/config/unit.ini"

. "$ROOT/bench/ports.sh"
bench_hold_port 9989

Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset 5>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do grep -q '^[0-9][0-9]*$' "$WORK/display" 2>/dev/null && break; sleep 0.1; done
grep -q '^[0-9][0-9]*$' "$WORK/display" || { echo "Xvfb did not start" >&2; cat "$WORK/xvfb.log" >&2; exit 1; }

DISPLAY=:$(cat "$WORK/display") TESSALO_HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/runtime QT_LOGGING_RULES='*.debug=false' \
  "$BIN" >"$WORK/server.log" 2>&1 &
SERVER_PID=$!

BENCH_DIR=$(dirname "$0") "$PY" - "$COUNT" "$SERVER_PID" <<'PYEOF'
import os, sys
sys.path.insert(0, os.environ['BENCH_DIR'])
import benchlib
import socket, time

count, pid = int(sys.argv[1]), int(sys.argv[2])
PORT = 9989

def record(kind, x=0, y=0, key=0, name=""):
    """The pointer record as the clients write it (padded to 65 bytes)."""
    r = "<CMD><T>%s</T><K>%d</K><X>%g</X><Y>%g</Y><N>%s</N></CMD>" % (kind, key, x, y, name)
    return (r + "-" * max(0, 65 - len(r))).encode()

for _ in range(200):
    try:
        socket.create_connection(("127.0.0.1", PORT), timeout=0.5).close()
        break
    except OSError:
        time.sleep(0.1)
else:
    raise SystemExit("NUVMouseServer did not listen on %d" % PORT)

# Each connection makes its handshake; a busy one shows its overlay (the
# overlay's window is made at its first show, which is no part of a
# record's cost), an idle one hides it, as the client does.
move = record("M", 640, 360)
busy_login = record("R", 1000, 0, 1000, "bench") + move
idle_login = record("R", 1000, 0, 1000, "bench") + record("MH")
ack = lambda b: 2 if len(b) >= 2 else 0
print("NUVMouseServer resident memory before: %d KiB" % benchlib.rss_kib(pid))
print("%-44s %12s" % ("records: %d per figure" % count, "per second"))
per_record = {}
# Slices of the figures take turns, so a change of the machine's load meets them alike.
SLICES = 5
took = {n: [0.0, 0.0] for n in (1, 50, 200)}
for _ in range(SLICES):
    for n in (1, 50, 200):
        rate, us = benchlib.all_busy(PORT, pid, move, ack, n, count // SLICES, busy_login)
        took[n][0] += (count // SLICES) / rate
        took[n][1] += us / SLICES
for n in (1, 50, 200):
    per_record[n] = took[n][1]
    print("%-44s %10.0f/s   (server %.1f us per record)"
          % ("\"M\", %d connection%s busy" % (n, "" if n == 1 else "s"), count // SLICES * SLICES / took[n][0],
             took[n][1]))
print("server time per record, 200 / 50 busy connections: %.2f (goal: at most 1.2)" % (per_record[200] / per_record[50]))
# A server's connections are mostly idle between records: its cost per
# record must not grow with the number it holds.
benchlib.busy_among_idle_rows('"M"', PORT, pid, move, ack, count, idle_login, busy_login, record("MH"))
print("NUVMouseServer resident memory after: %d KiB" % benchlib.rss_kib(pid))
PYEOF
