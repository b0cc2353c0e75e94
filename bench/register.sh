#!/usr/bin/env bash
# Register handshakes per second and their median time against the real
# NUVPlayer, the real unit database (a scratch one) and the real ejabberd,
# for new visitors and for returning ones, printed beside a bare account
# made on ejabberd (the same XMPP requests NUVPlayer sends for a new visitor:
# disco#info, XEP-0133 user-stats, delete-user and add-user, on a session of
# the service account that is already open; once a round trip each, once in
# the fewest round trips) measured in the same run, plus what one commit of
# the same database costs, with the ratios of the medians, p50/p90/p99/max
# of each phase and the slowest handshake of each NUVPlayer phase against
# its median. New visitors, the bare requests and the commits alternate in
# runs of ten.
#
#   ip netns exec NAME env TESSALO_VAR=... bench/register.sh [build-dir] [visitors]
#
# Needs the services of scripts/services.sh (TESSALO_VAR, default ./var).
# The XMPP accounts the run creates are removed at the end. Port 9984 is
# fixed: run it in a network namespace of your own (outside one it waits for
# the lock the tests take). NUVPlayer's resident memory is printed before and
# after.
set -euo pipefail
. "$(dirname "$0")/quick.sh"

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$ROOT/build}}
COUNT=${2:-$(bench_pick 40 5)}
VAR=${TESSALO_VAR:-$ROOT/var}
INI=$VAR/unit/config/unit.ini
E=$VAR/services/ejabberd
BIN=$BUILD/bin/NUVPlayer
[[ -x $BIN ]] || { echo "no $BIN: build the NUVPlayer target first" >&2; exit 1; }
[[ -f $INI ]] || { echo "no $INI: run scripts/services.sh up first" >&2; exit 1; }
PY=/usr/bin/python3
[[ -x $PY ]] || PY=python3

ini_get() { # group key
  awk -F= -v g="[$1]" -v k="$2" '$0==g{s=1;next} /^\[/{s=0} s&&$1==k{sub(/^[^=]*=/,"");print;exit}' "$INI"
}
DB_HOST=$(ini_get database host); DB_PORT=$(ini_get database port)
DB_USER=$(ini_get database user); DB_PASS=$(ini_get database password)

WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
DB=ksb_bench_$$
PREFIX=bench$$x$RANDOM
PLAYER_PID=
(umask 077; printf '[client]\nhost=%s\nport=%s\nuser=%s\npassword=%s\n' "$DB_HOST" "$DB_PORT" "$DB_USER" "$DB_PASS" >"$WORK/my.cnf")
sql() { mariadb --defaults-file="$WORK/my.cnf" "$@"; }

cleanup() {
  if [[ -n $PLAYER_PID ]]; then kill "$PLAYER_PID" 2>/dev/null || true; wait "$PLAYER_PID" 2>/dev/null || true; fi
  sql -e "DROP DATABASE IF EXISTS \`$DB\`" 2>/dev/null || true
  if [[ -f $WORK/users ]]; then
    xargs -P 4 -I{} ejabberdctl --config-dir "$E/etc" --logs "$E/log" --spool "$E/db" \
      unregister {} 127.0.0.1 <"$WORK/users" >/dev/null 2>&1 || true
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT

sql -e "CREATE DATABASE \`$DB\` CHARACTER SET utf8mb4"
sql "$DB" <"$ROOT/db/ksb.sql"
mkdir -p "$WORK/home/config" "$WORK/home/Tessalolog"
sed "s/^name=.*/name=$DB/" "$INI" >"$WORK/home/config/unit.ini"
# The run admits more new visitors from one address than a room allows in
# a minute: the limits are raised for the scratch unit only.
printf '[admission]\nnew_visitors_per_minute=100000\nnew_visitors_per_minute_total=100000\nmax_visitor_accounts=100000\n' >>"$WORK/home/config/unit.ini"
chmod 600 "$WORK/home/config/unit.ini"

. "$ROOT/bench/ports.sh"
bench_hold_port 9984

TESSALO_HOME=$WORK/home QT_QPA_PLATFORM=offscreen "$BIN" >"$WORK/player.log" 2>&1 &
PLAYER_PID=$!

# The passwords are read from unit.ini by the script itself, never passed
# on a command line.
BENCH_DIR=$(dirname "$0") SCRIPTS_DIR="$ROOT/scripts" "$PY" - "$COUNT" "$PREFIX" "$INI" \
  "$WORK/users" "$PLAYER_PID" "$WORK/my.cnf" "$DB" <<'PYEOF'
import configparser, os, sys
sys.path.insert(0, os.environ['BENCH_DIR'])
sys.path.insert(0, os.environ['SCRIPTS_DIR'])
import benchlib
import xmpp_accounts
import socket, statistics, subprocess, sys, time

count, prefix, ini_path, users_file, player_pid, my_cnf, database = sys.argv[1:8]
ini = configparser.ConfigParser(interpolation=None, strict=False)
ini.read(ini_path)
password = ini.get('accounts', 'visitor_password', fallback='') or 'p6ostrek9wy'
service_password = ini.get('accounts', 'service_password', fallback='')
xmpp_host = ini.get('xmpp', 'host', fallback='') or '127.0.0.1'
xmpp_port = int(ini.get('xmpp', 'port', fallback='') or 5222)
ca = ini.get('xmpp', 'ca_certificate', fallback='')

def rss_kib():
    return benchlib.rss_kib(player_pid)
count = int(count)
users = []

def wait_port(port, limit=15.0):
    end = time.time() + limit
    while time.time() < end:
        try:
            socket.create_connection(('127.0.0.1', port), timeout=0.5).close()
            return True
        except OSError:
            time.sleep(0.1)
    return False

def handshake(name):
    rec = ('<Register><UN>%s</UN><Pwd>%s</Pwd><Rcode></Rcode><P1>127.0.0.1</P1><P2>15</P2>'
           '<P3></P3><P4></P4></Register>' % (name, password)).encode()
    start = time.perf_counter()
    s = socket.create_connection(('127.0.0.1', 9984))
    s.sendall(rec)
    data = b''
    while not data.endswith(b'</Register>'):
        chunk = s.recv(4096)
        if not chunk:
            break
        data += chunk
    took = time.perf_counter() - start
    s.close()
    if b'<UN>1</UN>' not in data:
        raise SystemExit('not admitted: %r' % data)
    return took

# The bare figures: the requests NUVPlayer sends for a new visitor (a name
# with no room login left, whose account is made anew): the name alone
# (disco#info), whether a session of it is online (user-stats), then
# delete-user and add-user with the password, on a session of the service
# account opened once before the run. Once a round trip each, as a client
# that waits for every answer sends them; and once in the fewest round trips
# the exchange allows (the password travels only after the answers about
# the name: the first two together, then the last two together), as
# NUVPlayer sends them.
admin = xmpp_accounts.Session(xmpp_host, xmpp_port, '127.0.0.1', xmpp_accounts.SERVICE_ACCOUNT,
                              service_password, [ca] if ca else [])
admin.login()

def new_visitor_iqs(name):
    jid = '%s@127.0.0.1' % name
    return ([admin.check_iq(name), admin.command_iq('user-stats', [('accountjid', jid)])],
            [admin.command_iq('delete-user', [('accountjids', jid)]),
             admin.command_iq('add-user', [('accountjid', jid), ('password', password),
                                           ('password-verify', password)])])

def bare_answers_ok(answers):
    check, online, delete, add = answers
    if check.get('type') != 'result' or not admin.command_done(online)[0]:
        raise SystemExit('bare name check failed')
    deleted, why = admin.command_done(delete)
    if not deleted and why != 'item-not-found':
        raise SystemExit('bare delete-user failed: %s' % why)
    made, why = admin.command_done(add)
    if not made:
        raise SystemExit('bare add-user failed: %s' % why)

def bare_one_by_one(name):
    start = time.perf_counter()
    first, second = new_visitor_iqs(name)
    answers = [admin.request(build) for build in first + second]
    took = time.perf_counter() - start
    bare_answers_ok(answers)
    return took

def bare_two_rounds(name):
    start = time.perf_counter()
    first, second = new_visitor_iqs(name)
    answers = admin.requests(first) + admin.requests(second)
    took = time.perf_counter() - start
    bare_answers_ok(answers)
    return took

# What one commit of the unit database costs here, measured beside the
# handshakes: a new visitor's handshake commits its rows once (the database
# flushes its log to disk), which the bare add-user does not wait for
# (ejabberd writes its accounts without a flush per registration). One
# client connection for the run; one-row inserts, each its own commit, less
# as many reads.
sql = subprocess.Popen(['mariadb', '--defaults-file=' + my_cnf, '-B', '-N', '--unbuffered', database],
                       stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
commits = []

def sql_time(statements, mark):
    start = time.perf_counter()
    sql.stdin.write(''.join(s + ';\n' for s in statements) + "SELECT '%s';\n" % mark)
    sql.stdin.flush()
    while True:
        line = sql.stdout.readline()
        if not line:
            raise SystemExit('the database client ended')
        if line.strip() == mark:
            return time.perf_counter() - start

def measure_commits(first, n):
    names = ['commit%d' % i for i in range(first, first + n)]
    read = sql_time(["SELECT COUNT(*) FROM UserLoggedIn WHERE UserName = '%s'" % m for m in names], 'r%d' % first)
    write = sql_time(["INSERT INTO UserLoggedIn (UserName, Location, Success) VALUES ('%s', '', 0)" % m
                      for m in names], 'w%d' % first)
    commits.append((write - read) / n)

def timed(names, fn):
    start = time.perf_counter()
    times = [fn(n) for n in names]
    return times, time.perf_counter() - start

def show(label, times, total):
    t = sorted(times)
    pick = lambda q: t[min(len(t) - 1, int(q * len(t)))] * 1000
    print('%-52s %10.1f %9.2f %9.2f %9.2f %9.2f'
          % (label, len(t) / total, statistics.median(t) * 1000, pick(0.9), pick(0.99), t[-1] * 1000))
    return statistics.median(t)

if not wait_port(9984):
    raise SystemExit('NUVPlayer did not listen on 9984')
visitors = ['%sv%d' % (prefix, i) for i in range(count)]
bare = ['%sb%d' % (prefix, i) for i in range(count)]
paired = ['%sp%d' % (prefix, i) for i in range(count)]
with open(users_file, 'w') as f:
    f.write('\n'.join(visitors + bare + paired) + '\n')
print('NUVPlayer resident memory before: %d KiB' % rss_kib())
print('%-52s %10s %9s %9s %9s %9s' % ('%d each' % count, 'per second', 'p50 ms', 'p90 ms', 'p99 ms', 'max ms'))
# New visitors and the bare requests alternate in short runs, so a change
# of the shared machine's load meets them alike.
CHUNK = 10
new_times, new_total = [], 0.0
seq_times, seq_total, two_times, two_total = [], 0.0, [], 0.0
for i in range(0, count, CHUNK):
    t, took = timed(visitors[i:i + CHUNK], handshake)
    new_times += t
    new_total += took
    t, took = timed(bare[i:i + CHUNK], bare_one_by_one)
    seq_times += t
    seq_total += took
    t, took = timed(paired[i:i + CHUNK], bare_two_rounds)
    two_times += t
    two_total += took
    measure_commits(i, CHUNK)
back_times, back_total = timed(visitors, handshake)
new = show('NUVPlayer handshake, new visitors', new_times, new_total)
back = show('NUVPlayer handshake, returning visitors', back_times, back_total)
seq = show('bare: the same 4 requests, a round trip each', seq_times, seq_total)
two = show('bare: the same 4 requests in 2 round trips', two_times, two_total)
commit = statistics.median(commits)
print('bare database commit (one-row insert less a read): %.2f ms' % (commit * 1000))
print('new visitors to the same requests on an open session plus one commit: %.2f (goal: at most 1.3)'
      % (new / (seq + commit)))
print('new visitors to the same requests in their fewest round trips plus one commit: %.2f (the limit, no goal set)'
      % (new / (two + commit)))
print('slowest handshake to the median: new visitors %.1f, returning visitors %.1f (goal: at most 10)'
      % (max(new_times) / new, max(back_times) / back))
print('NUVPlayer resident memory after: %d KiB' % rss_kib())
admin.close()
PYEOF

