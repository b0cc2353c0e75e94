#!/usr/bin/env bash
# Round trips per second of "getPlS" against the real NUVPlayer on 9984, on
# one connection and on 50 and 200 connections at once, printed beside a bare
# loopback echo server (a process of its own, as NUVPlayer is) driven by the
# same client in the same run, with the ratio of the two, and NUVPlayer's
# processor time per command (user + system, from /proc) with its growth
# from 50 to 200 connections. Each figure alternates six slices of the two,
# so a change of the machine's load meets both alike. Then one busy
# connection among 50 and among 200 open ones that stay silent, with the
# growth of NUVPlayer's processor time per command between the two.
#
#   ip netns exec NAME bench/player_commands.sh [build-dir] [seconds-per-figure]
#
# The program runs with a scratch data folder, the offscreen platform and no
# database. Port 9984 is fixed: run it in a network namespace of your own
# (outside one it waits for the lock the tests take). NUVPlayer's resident
# memory is printed before the first command, after each figure, and after
# a last run that brings the commands it has answered to at least 100,000.
set -euo pipefail
. "$(dirname "$0")/quick.sh"

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$ROOT/build}}
SECONDS_EACH=${2:-$(bench_pick 3 1)}
BIN=$BUILD/bin/NUVPlayer
[[ -x $BIN ]] || { echo "no $BIN: build the NUVPlayer target first" >&2; exit 1; }
PY=/usr/bin/python3
[[ -x $PY ]] || PY=python3

WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
PLAYER_PID=
cleanup() {
  if [[ -n $PLAYER_PID ]]; then kill "$PLAYER_PID" 2>/dev/null || true; wait "$PLAYER_PID" 2>/dev/null || true; fi
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/config" "$WORK/Tessalolog"
# 200 connections from this one address: more than a unit allows one peer.
printf '[database]\nname=ksb_absent_for_bench\nhost=127.0.0.1\n[xmpp]\nport=1\n[player]\nmax_connections=1024\nmax_connections_per_address=1024\n' >"$WORK/config/unit.ini"

. "$ROOT/bench/ports.sh"
bench_hold_port 9984

TESSALO_HOME=$WORK QT_QPA_PLATFORM=offscreen "$BIN" >"$WORK/player.log" 2>&1 &
PLAYER_PID=$!

BENCH_DIR=$(dirname "$0") "$PY" - "$SECONDS_EACH" "$PLAYER_PID" <<'PYEOF'
import os, sys
sys.path.insert(0, os.environ['BENCH_DIR'])
import benchlib
import selectors, socket, subprocess, sys, threading, time

seconds = float(sys.argv[1])
player_pid = int(sys.argv[2])

def rss_kib():
    return benchlib.rss_kib(player_pid)

def wait_port(port, limit=10.0):
    end = time.time() + limit
    while time.time() < end:
        try:
            socket.create_connection(('127.0.0.1', port), timeout=0.5).close()
            return True
        except OSError:
            time.sleep(0.1)
    return False

# The echo is a process of its own, as NUVPlayer is: a thread of this
# client would share its process and its interpreter's lock, which is not the
# work the server does. It ends when this client's pipe to it closes.
ECHO = r"""
import os, selectors, socket, sys, threading
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(('127.0.0.1', 0))
srv.listen(128)
print(srv.getsockname()[1], flush=True)
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
sel = selectors.DefaultSelector()
sel.register(srv, selectors.EVENT_READ)
while True:
    for key, _ in sel.select():
        if key.fileobj is srv:
            c, _ = srv.accept()
            c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            sel.register(c, selectors.EVENT_READ)
        else:
            try:
                data = key.fileobj.recv(65536)
                if data:
                    key.fileobj.sendall(b'getPlS|0' if data == b'getPlS' else data)
            except OSError:
                data = b''
            if not data:
                sel.unregister(key.fileobj)
                key.fileobj.close()
"""

def echo_server():
    proc = subprocess.Popen([sys.executable, '-c', ECHO], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    return int(proc.stdout.readline()), proc

def run(port, connections, count=None, seconds=seconds):
    """Each connection writes getPlS and waits for its 8-byte reply, over and over,
    for the given seconds or until count replies have come; the rate, the
    replies and NUVPlayer's processor time over the same stretch."""
    socks = []
    for _ in range(connections):
        s = socket.create_connection(('127.0.0.1', port))
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        s.setblocking(False)
        socks.append(s)
    sel = selectors.DefaultSelector()
    pending = {}
    for s in socks:
        sel.register(s, selectors.EVENT_READ)
        s.send(b'getPlS')
        pending[s] = b''
    done = 0
    cpu = benchlib.cpu_seconds(player_pid)
    end = time.perf_counter() + seconds
    start = time.perf_counter()
    while (done < count) if count else (time.perf_counter() < end):
        for key, _ in sel.select(timeout=1.0):
            s = key.fileobj
            pending[s] += s.recv(4096)
            if len(pending[s]) >= 8:
                if pending[s][:8] != b'getPlS|0':
                    raise SystemExit('unexpected reply %r' % pending[s])
                pending[s] = pending[s][8:]
                done += 1
                s.send(b'getPlS')
    elapsed = time.perf_counter() - start
    cpu = benchlib.cpu_seconds(player_pid) - cpu
    for s in socks:
        s.close()
    return done / elapsed, done, cpu

if not wait_port(9984):
    raise SystemExit('NUVPlayer did not listen on 9984')
echo, echo_proc = echo_server()
print('NUVPlayer resident memory before: %d KiB' % rss_kib())
print('%-34s %14s %14s %8s' % ('round trips per second', 'NUVPlayer', 'echo baseline', 'ratio'))
# The load of a shared machine drifts within seconds: each figure alternates
# short slices of NUVPlayer and of the echo, so both see the same moments.
SLICES = 6

def compare(n):
    done = {9984: 0, echo: 0}
    took = {9984: 0.0, echo: 0.0}
    cpu = 0.0
    for _ in range(SLICES):
        for port in (9984, echo):
            rate, k, c = run(port, n, seconds=seconds / SLICES)
            done[port] += k
            took[port] += k / rate if rate else 0.0
            if port == 9984:
                cpu += c
    return done[9984] / took[9984], done[echo] / took[echo], done[9984], cpu

answered = 0
per_command = {}
for n in (1, 50, 200):
    p, e, k, cpu = compare(n)
    answered += k
    per_command[n] = 1e6 * cpu / k
    print('%-34s %14.0f %14.0f %8.2f   (NUVPlayer %.1f us per command; resident %d KiB after %d commands)'
          % ('getPlS, %d connection%s' % (n, '' if n == 1 else 's'), p, e, p / e, per_command[n], rss_kib(),
             answered))
# A server's connections are mostly idle between commands: its cost per
# command must not grow with the number it holds.
benchlib.busy_among_idle_rows('getPlS', 9984, player_pid, b'getPlS', lambda b: 8 if len(b) >= 8 else 0, 10000)
answered += 10000 + 5 * 250
if answered < 100000:
    _, k, _ = run(9984, 50, 100000 - answered)
    answered += k
print('NUVPlayer resident memory after %d commands: %d KiB' % (answered, rss_kib()))
print('goal: 1 connection at least 0.70 of the echo')
print('NUVPlayer processor time per command, 200 / 50 connections: %.2f (goal: at most 1.2)'
      % (per_command[200] / per_command[50]))
PYEOF
