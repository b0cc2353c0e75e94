# Helpers of the services.sh tests: a network namespace and a data folder of
# the test's own (removed at the end), services.sh run inside it, and checks
# of what still runs there. Sourced; sets ROOT, NS, WORK and VAR.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [[ $(id -u) -ne 0 ]] || ! command -v ip >/dev/null 2>&1; then
  echo "SKIP: needs root and ip netns"; exit 77
fi

NS=tessalo-svc-$$
WORK=$(mktemp -d /tmp/tessalo-svc-XXXXXX)
chmod 755 "$WORK"          # ejabberd runs as its own user and must reach its folder
VAR=$WORK/var
ip netns add "$NS"
ip netns exec "$NS" ip link set lo up

# Under the sanitizer build every program of the build that the test starts
# (and what those start) writes what AddressSanitizer or LeakSanitizer finds
# to a file of its own in $WORK/sanitizer/, and UBSan writes to the program's
# output; a program of the room unit ends on SIGTERM, so it runs its leak
# check then (tests/sanitize/leak_check_on_term.c). Any report fails the test
# at its end. Programs built without the sanitizers ignore these.
mkdir -p "$WORK/sanitizer"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$WORK/sanitizer/report"
export TESSALO_LEAK_CHECK_ON_TERM=1
sanitizer_reports() { # prints the reports and fails when there is one
  local f found=0
  for f in "$WORK"/sanitizer/report.*; do
    # (A file with no error holds only the list of suppressions used.)
    grep -qE '^==[0-9]+==ERROR: ' "$f" 2>/dev/null || continue
    found=1
    echo "sanitizer report $f:"; sed -n '1,60p' "$f" | sed 's/^/    /'
  done
  # UBSan halts the program and writes only to its output.
  local ub=':[0-9]+:[0-9]+: runtime error: '
  if grep -rslE "$ub" "$WORK"/*.out "$VAR"/unit/Tessalolog 2>/dev/null; then
    found=1
    grep -rhE -A8 "$ub" "$WORK"/*.out "$VAR"/unit/Tessalolog 2>/dev/null | sed -n '1,60p' | sed 's/^/    /'
  fi
  ((found == 0))
}

ns_cleanup() {
  local rc=$?
  ip netns exec "$NS" env TESSALO_VAR="$VAR" "$ROOT/scripts/services.sh" down >/dev/null 2>&1 || true
  # Again until nothing is left: a program killed in the middle of a fork
  # leaves a child that was not in the list yet.
  local pid pids deadline=$((SECONDS + 10))
  while pids=$(ip netns pids "$NS" 2>/dev/null) && [[ -n $pids ]] && ((SECONDS < deadline)); do
    for pid in $pids; do kill -9 "$pid" 2>/dev/null || true; done
    sleep 0.1
  done
  ip netns del "$NS" 2>/dev/null || true
  if ! sanitizer_reports; then
    echo "FAIL: a program reported a memory error, undefined behaviour or a leak (above)"
    ((rc != 0 && rc != 77)) || rc=1
  fi
  rm -rf "$WORK"
  exit "$rc"
}
trap ns_cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }
inns() { ip netns exec "$NS" env TESSALO_VAR="$VAR" "$@"; }
run() { # run <action> [--second-host] [env...]: services.sh <action> in the namespace; output in $WORK/out
  local action=$1; shift
  if [[ ${1:-} == --second-host ]]; then action="$action $1"; shift; fi
  set +e
  inns "$@" "$ROOT/scripts/services.sh" $action >"$WORK/out" 2>&1
  local rc=$?
  set -e
  sed 's/^/    /' "$WORK/out"
  return $rc
}
# Processes left in the namespace, less the ones named (the test's own).
left() {
  local pid keep
  for pid in $(ip netns pids "$NS"); do
    for keep in "$@"; do [[ $pid == "$keep" ]] && continue 2; done
    printf '%s(%s) ' "$pid" "$(cat "/proc/$pid/comm" 2>/dev/null)"
  done
}
check_nothing_left() { # <what> [pids to keep]
  local what=$1; shift
  local deadline=$((SECONDS + 30)) rest
  while rest=$(left "$@"); [[ -n $rest ]]; do
    (( SECONDS < deadline )) || fail "$what: still running in the namespace: $rest"
    sleep 0.2
  done
  echo "ok: $what: nothing left running (${SECONDS}s)"
}
# XMPP logins and accounts as the room's programs and hosts make them, with
# the password on standard input (never on a command line):
ini_value() { # <key>: its value in the folder's unit.ini
  awk -F= -v k="$1" '$1==k {sub(/^[^=]*=/,""); print; exit}' "$VAR/unit/config/unit.ini"
}
xmpp_login() { # <user> <domain> <password>: exit 0 when the server opens a session
  local host=127.0.0.1
  [[ $2 == 127.0.0.2 ]] && host=127.0.0.2
  printf '%s\n' "$3" | inns /usr/bin/python3 "$ROOT/tests/support/xmpp_outsider.py" login --host "$host" \
    --domain "$2" --user "$1" >/dev/null 2>&1
}
xmpp_account() { # <user> <domain> <password>: made (or given the password) by the service account
  local ca=(--ca "$VAR/services/ejabberd/etc/c.pem")
  [[ -s $VAR/services/ejabberd/etc/c2.pem ]] && ca+=(--ca "$VAR/services/ejabberd/etc/c2.pem")
  printf '%s\n%s\t%s\n' "$(ini_value service_password)" "$1" "$3" \
    | inns /usr/bin/python3 "$ROOT/scripts/xmpp_accounts.py" --domain "$2" "${ca[@]}" >/dev/null
}
# A watcher of the namespace's process list, as any local user sees it
# (tests/support/cmdline_watch.py): every command line between start_watch
# and stop_watch goes to $WORK/cmdlines; check_no_secret looks for the
# folder's secrets, the passwords of its unit.ini and those of
# $WORK/more-secrets (one a line) there.
WATCH=""
start_watch() {
  : >"$WORK/watch.out"
  ip netns exec "$NS" /usr/bin/python3 "$ROOT/tests/support/cmdline_watch.py" "$WORK/cmdlines" \
    >"$WORK/watch.out" 2>&1 </dev/null &
  WATCH=$!
  local deadline=$((SECONDS + 30))
  until grep -q '^watching' "$WORK/watch.out"; do
    ((SECONDS < deadline)) || fail "the process list watcher did not start"
    sleep 0.1
  done
}
stop_watch() {
  kill -TERM "$WATCH"
  wait "$WATCH" || fail "the process list watcher failed: $(cat "$WORK/watch.out")"
  grep -q '^watched' "$WORK/watch.out" || fail "the process list watcher did not end its watch"
  echo "ok: $(tail -n1 "$WORK/watch.out") (passes, command lines)"
}
secrets_now() {
  local f
  for f in "$VAR"/services/*.secret; do cat "$f"; echo; done
  awk -F= '/^(password|service_password|admin_password|master_password|master_xmpp_password|unit_key)=/ {
             sub(/^[^=]*=/, ""); if ($0 != "") print }' "$VAR/unit/config/unit.ini"
  cat "$WORK/more-secrets" 2>/dev/null || true
}
check_no_secret() { # <what>
  secrets_now | sort -u | grep -v '^$' >"$WORK/secrets"
  [[ $(wc -l <"$WORK/secrets") -ge 6 ]] || fail "$1: only $(wc -l <"$WORK/secrets") secrets to look for"
  if grep -nF -f "$WORK/secrets" "$WORK/cmdlines" >"$WORK/hits"; then
    # The programs, not the secrets themselves.
    cut -d' ' -f1-2 "$WORK/hits" | sed 's/^/    /'
    fail "$1: a secret was on the command line of the programs above"
  fi
  echo "ok: $1: no secret on any of $(wc -l <"$WORK/cmdlines") command lines"
}
saw() { # <fixed text>...: the watcher saw a command line with each
  local t
  for t in "$@"; do grep -qF -- "$t" "$WORK/cmdlines" || fail "the watcher never saw \"$t\""; done
}
# SQL as the servers' root, on the unit database of the test's folder.
sql() { inns mariadb --no-defaults --socket="$VAR/services/mysql/mysqld.sock" -uroot -N ksb -e "$1"; }
