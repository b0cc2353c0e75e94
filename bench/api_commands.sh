#!/bin/sh
# Commands per second of NUVApiServer on port 9982, on one connection and
# across 50 and 200 connections, beside a bare loopback echo measured the same way in
# the same run, with the ratio of each to the echo.
#
#   ip netns exec NAME env TESSALO_VAR=... bench/api_commands.sh [build-dir] [commands]
#
# Needs the services of scripts/services.sh (MariaDB) and a built
# build/bin/NUVApiServer. The server runs on a scratch home and a scratch
# database (dropped at the end) with the database account of the services'
# unit.ini. Port 9982 is fixed: run it in a network namespace of your own
# (outside one it waits for the lock the tests take).
#
# The server's resident memory is printed before the first command and after
# the last: six figures of the default 25,000 commands make 150,000.
#
# The load of a shared machine changes within seconds, so each figure is
# measured in five slices, taking turns with the echo (echo, direct, then
# again; and in a second pass echo, relayed, bare relay): the ratios of one
# run compare figures taken over the same stretch of time, each to the echo
# of its own pass.
#
# Every figure is round trips a second from one client loop (Python,
# selectors): each connection has one command outstanding (no pipelining),
# the next is sent when its answer is complete; 1, 50 and 200 connections; the
# same 149-byte record. What each figure includes:
#   loopback echo   client -> echo process -> client: one hop, two processes,
#                   the record back unchanged; the goals' yardstick
#   direct          a word the server answers itself at once
#                   ("InvalidCommand|Ping", 21 bytes back): one hop, two
#                   processes, plus the server's reading, parsing, checking,
#                   API log line and reply
#   relayed         "PList": client -> server -> stand-in for the room
#                   unit's own client (Python, answers "Response" at once)
#                   -> server -> client: two hops through the server, three
#                   processes, four transfers; the stand-in's own time is in
#                   it
#   bare relay      the same four transfers through a Python relay that only
#                   frames records and forwards them (same stand-in, same
#                   bytes each way): what the topology itself costs on this
#                   machine, with nothing of the server in it
# The ratios are to the echo of the same run; "relayed / bare" is the
# server's relay beside the bare one (in Python, and in C: bench/bare_relay.c,
# built with cc when one is found). The server's processor time per
# command (user + system, from /proc, over the commands only: not the
# connections' set-up) is printed beside each of its rows, and its growth
# from 50 to 200 connections: unlike a rate it hardly depends on what else
# the machine runs. Last, the direct word on one busy connection among 50
# and among 200 open ones that stay silent (logged in, one command
# answered), with the growth of the server's time per command between them.
set -eu
. "$(dirname "$0")/quick.sh"

SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$SRC/build}}
COUNT=${2:-$(bench_pick 25000 2000)}
VAR=${TESSALO_VAR:-$SRC/var}
INI=$VAR/unit/config/unit.ini
PY=/usr/bin/python3

[ -x "$BUILD/bin/NUVApiServer" ] || { echo "no $BUILD/bin/NUVApiServer: build it first" >&2; exit 1; }
[ -f "$INI" ] || { echo "no $INI: run scripts/services.sh up first" >&2; exit 1; }

ini() { sed -n "/^\[$1\]/,/^\[/s/^$2=//p" "$INI" | head -n 1; }

WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
DB=ksb_bench_$$
SERVER_PID=
cleanup() {
    [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null && wait "$SERVER_PID" 2>/dev/null || true
    mariadb --defaults-extra-file="$WORK/my.cnf" -e "DROP DATABASE IF EXISTS \`$DB\`" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

# The database password goes through a file only we can read, never the command line.
umask 077
cat >"$WORK/my.cnf" <<CNF
[client]
host=$(ini database host)
port=$(ini database port)
user=$(ini database user)
password=$(ini database password)
CNF
mkdir -p "$WORK/home/config"
sed "s/^name=.*/name=$DB/" "$INI" >"$WORK/home/config/unit.ini"
# 200 connections from this one address: more than a unit allows one peer.
printf '[api]\nmax_connections=1024\nmax_connections_per_address=1024\n' >>"$WORK/home/config/unit.ini"
mariadb --defaults-extra-file="$WORK/my.cnf" -e "CREATE DATABASE \`$DB\` CHARACTER SET utf8mb4"
mariadb --defaults-extra-file="$WORK/my.cnf" "$DB" <"$SRC/db/ksb.sql"

# The bare relay once more in C, where a compiler is found: the same hops
# without an interpreter in them.
BARE_C=""
if command -v cc >/dev/null 2>&1 && cc -O2 -o "$WORK/bare_relay" "$SRC/bench/bare_relay.c" 2>"$WORK/cc.out"; then
    BARE_C=$WORK/bare_relay
else
    echo "no C compiler (cc): the bare C relay row is left out" >&2
fi

. "$SRC/bench/ports.sh"
bench_hold_port 9982

TESSALO_HOME=$WORK/home "$BUILD/bin/NUVApiServer" >"$WORK/server.out" 2>&1 &
SERVER_PID=$!

BARE_C=$BARE_C BENCH_DIR=$(dirname "$0") "$PY" - "$COUNT" "$SERVER_PID" <<'PYEOF'
import os, sys
sys.path.insert(0, os.environ['BENCH_DIR'])
import benchlib
import re, selectors, socket, subprocess, sys, time

COUNT = int(sys.argv[1])
SERVER_PID = int(sys.argv[2])
PORT = 9982

def rss_kib():
    return benchlib.rss_kib(SERVER_PID)

def rec(un, cmd, p1="", p2=""):
    f = [un, "", cmd, p1, p2] + [""] * 8
    tags = ["UN", "Pwd", "Cmd"] + ["P%d" % i for i in range(1, 11)]
    return ("<P>" + "".join("<%s>%s</%s>" % (t, v, t) for t, v in zip(tags, f)) + "</P>").encode()

def connect(port, tries=100):
    for _ in range(tries):
        try:
            return socket.create_connection(("127.0.0.1", port))
        except OSError:
            time.sleep(0.1)
    raise SystemExit("nothing listens on %d" % port)

def run(port, conns, total, request, reply_done, login=None):
    """conns connections, one command outstanding on each, total commands in all;
    the rate and the server's processor time over the same stretch (its
    connections' set-up and close left out)."""
    rate, us = benchlib.all_busy(port, SERVER_PID, request, reply_done, conns, total, login)
    return rate, us * total / 1e6

def line_done(b):
    n = b.find(b"\r\n")
    return n + 2 if n >= 0 else 0

# Stand-in for the room unit's own client: answers every relayed request.
ADMIN = r'''
import re, socket, sys, time
PORT = int(sys.argv[1])
for _ in range(100):
    try:
        s = socket.create_connection(("127.0.0.1", PORT)); break
    except OSError:
        time.sleep(0.1)
s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
tags = ["UN", "Pwd", "Cmd"] + ["P%d" % i for i in range(1, 11)]
def rec(f):
    f = f + [""] * (13 - len(f))
    return ("<P>" + "".join("<%s>%s</%s>" % (t, v, t) for t, v in zip(tags, f)) + "</P>").encode()
s.sendall(rec(["tessaloadmin", "", "Login"]))
sys.stdout.write("ready\n"); sys.stdout.flush()
buf = b""
fd = re.compile(rb"<P7>([0-9]+)</P7>")
# The answer is built once; only the connection id changes (the room unit's
# own client is not what is measured).
head, tail = rec(["tessaloadmin", "", "Response", "PList|alice|bob", "@"]).split(b"@")
while True:
    d = s.recv(65536)
    if not d:
        break
    buf += d
    out = []
    while b"</P>\r\n" in buf:
        one, buf = buf.split(b"</P>\r\n", 1)
        m = fd.search(one)
        if m:
            out.append(head + m.group(1) + tail)
    if out:
        s.sendall(b"".join(out))
'''

# The same two hops with no work between them: a bare relay that hands each
# request to the stand-in and each answer back (what the topology costs on
# this machine, beside what the server adds).
BARE_RELAY = r'''
import re, selectors, socket, sys
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0)); srv.listen(128)
sys.stdout.write("%d\n" % srv.getsockname()[1]); sys.stdout.flush()
sel = selectors.DefaultSelector(); sel.register(srv, selectors.EVENT_READ)
admin = None; by_id = {}; bufs = {}
p2 = re.compile(rb"<P2>([0-9]+)</P2>")
while True:
    for key, _ in sel.select():
        if key.fileobj is srv:
            c, _ = srv.accept(); c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            sel.register(c, selectors.EVENT_READ); bufs[c] = b""; by_id[c.fileno()] = c
            continue
        c = key.fileobj
        d = c.recv(65536)
        if not d:
            sel.unregister(c); c.close(); continue
        bufs[c] += d
        while b"</P>" in bufs[c]:
            one, bufs[c] = bufs[c].split(b"</P>", 1)
            if b"<Cmd>Login</Cmd>" in one:
                if b"<UN>tessaloadmin</UN>" in one:
                    admin = c
            elif c is admin:
                by_id[int(p2.search(one).group(1))].sendall(b"PList|alice|bob\r\n")
            else:
                admin.sendall(one.replace(b"<P7></P7>", b"<P7>%d</P7>" % c.fileno()) + b"</P>\r\n")
'''

ECHO = r'''
import selectors, socket, sys
srv = socket.socket(); srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0)); srv.listen(128)
sys.stdout.write("%d\n" % srv.getsockname()[1]); sys.stdout.flush()
sel = selectors.DefaultSelector(); sel.register(srv, selectors.EVENT_READ)
while True:
    for key, _ in sel.select():
        if key.fileobj is srv:
            c, _ = srv.accept(); c.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            sel.register(c, selectors.EVENT_READ)
        else:
            d = key.fileobj.recv(65536)
            if d:
                key.fileobj.sendall(d)
            else:
                sel.unregister(key.fileobj); key.fileobj.close()
'''

connect(PORT).close()
admin = subprocess.Popen([sys.executable, "-c", ADMIN, str(PORT)], stdout=subprocess.PIPE, text=True)
admin.stdout.readline()
bare = subprocess.Popen([sys.executable, "-c", BARE_RELAY], stdout=subprocess.PIPE, text=True)
bare_port = int(bare.stdout.readline())
bare_admin = subprocess.Popen([sys.executable, "-c", ADMIN, str(bare_port)], stdout=subprocess.PIPE, text=True)
bare_admin.stdout.readline()
echo = subprocess.Popen([sys.executable, "-c", ECHO], stdout=subprocess.PIPE, text=True)
echo_port = int(echo.stdout.readline())
bare_c = bare_c_admin = None
if os.environ.get("BARE_C"):
    bare_c = subprocess.Popen([os.environ["BARE_C"]], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    bare_c_port = int(bare_c.stdout.readline())
    bare_c_admin = subprocess.Popen([sys.executable, "-c", ADMIN, str(bare_c_port)], stdout=subprocess.PIPE, text=True)
    bare_c_admin.stdout.readline()
try:
    login = rec("tessalosetting", "Login")
    relayed = rec("tessalosetting", "PList")
    direct = rec("tessalosetting", "Ping")
    echo_done = lambda b, n=len(relayed): n if len(b) >= n else 0
    print("commands: %d per figure; record %d bytes" % (COUNT, len(relayed)))
    print("NUVApiServer resident memory before: %d KiB" % rss_kib())
    CONNS = (1, 50, 200)
    print("%-44s %12s %12s %12s %14s %14s %14s"
          % ("", "1 conn", "50 conns", "200 conns", "ratio, 1 conn", "ratio, 50", "ratio, 200"))
    echo_row = ("loopback echo (same record, no server)", echo_port, relayed, echo_done, None)
    direct_row = ("NUVApiServer direct (InvalidCommand)", PORT, direct, line_done, login)
    relayed_row = ("NUVApiServer relayed PList + Response", PORT, relayed, line_done, login)
    bare_row = ("bare relay, same two hops (no server)", bare_port, relayed, line_done, login)
    bare_c_row = ("bare relay in C, same two hops", bare_c_port, relayed, line_done, login) if bare_c else None
    # The load of a shared machine drifts within seconds: every figure is
    # measured in slices, the rows of a pass taking turns, so a change of the
    # load meets the echo and what is compared with it alike. The relayed
    # rows have a pass of their own with echo slices of their own: on this
    # machine one-connection round trips run slower for a while after a
    # stretch of relayed ones (also with no server in them), which would
    # otherwise fall on the direct slices that follow.
    SLICES = 5
    passes = [[echo_row, direct_row], [echo_row, relayed_row, bare_row] + ([bare_c_row] if bare_c_row else [])]
    figures = {}
    server_cpu = {}
    for p, rows in enumerate(passes):
        for conns in CONNS:
            done = {}
            took = {}
            for k in range(SLICES):
                n = COUNT // SLICES + (1 if k < COUNT % SLICES else 0)
                for name, port, req, fin, lg in rows:
                    rate, cpu = run(port, conns, n, req, fin, lg)
                    server_cpu[(name, conns)] = server_cpu.get((name, conns), 0.0) + cpu
                    done[name] = done.get(name, 0) + n
                    took[name] = took.get(name, 0.0) + n / rate
            for name, _, _, _, _ in rows:
                figures.setdefault((p, name), []).append(done[name] / took[name])
    served = 0
    per_command = {}
    for p, rows in enumerate(passes):
        base = figures[(p, echo_row[0])]
        for name, port, _, _, _ in rows:
            rates = figures[(p, name)]
            if name == echo_row[0]:
                print("%-44s %10.0f/s %10.0f/s %10.0f/s"
                      % ((name if p == 0 else "loopback echo, beside the relayed rows",) + tuple(rates)))
                continue
            ratios = tuple(r / b for r, b in zip(rates, base))
            if port != PORT:
                print("%-44s %10.0f/s %10.0f/s %10.0f/s %14.2f %14.2f %14.2f" % ((name,) + tuple(rates) + ratios))
                continue
            served += len(CONNS) * COUNT
            per_command[name] = [1e6 * server_cpu[(name, c)] / COUNT for c in CONNS]
            print("%-44s %10.0f/s %10.0f/s %10.0f/s %14.2f %14.2f %14.2f   (server %.0f / %.0f / %.0f us per command)"
                  % ((name,) + tuple(rates) + ratios + tuple(per_command[name])))
    relayed_rate = figures[(1, relayed_row[0])]
    for label, row in (("relayed / bare relay", bare_row), ("relayed / bare relay in C", bare_c_row)):
        if row:
            print("%-44s %12s %12s %12s %14.2f %14.2f %14.2f"
                  % ((label, "", "", "") + tuple(r / b for r, b in zip(relayed_rate, figures[(1, row[0])]))))
    for name, us in per_command.items():
        print("server time per command, 200 / 50 connections, %s: %.2f (goal: at most 1.2)"
              % (name.split(" ", 1)[1], us[2] / us[1]))
    # A server's connections are mostly idle between commands: its cost per
    # command must not grow with the number it holds.
    benchlib.busy_among_idle_rows("direct (InvalidCommand)", PORT, SERVER_PID, direct, line_done, COUNT, login)
    served += COUNT + 5 * 250
    print("NUVApiServer resident memory after %d commands: %d KiB" % (served, rss_kib()))
    print("goals: relayed >= 0.33 of the echo, direct >= 0.70, neither falling from 1 to 50 connections")
finally:
    admin.kill(); echo.kill(); bare.kill(); bare_admin.kill()
    for p in (bare_c, bare_c_admin):
        if p:
            p.kill()
PYEOF
