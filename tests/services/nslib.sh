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

ns_cleanup() {
  ip netns exec "$NS" env TESSALO_VAR="$VAR" "$ROOT/scripts/services.sh" down >/dev/null 2>&1 || true
  # Again until nothing is left: a program killed in the middle of a fork
  # leaves a child that was not in the list yet.
  local pid pids deadline=$((SECONDS + 10))
  while pids=$(ip netns pids "$NS" 2>/dev/null) && [[ -n $pids ]] && ((SECONDS < deadline)); do
    for pid in $pids; do kill -9 "$pid" 2>/dev/null || true; done
    sleep 0.1
  done
  ip netns del "$NS" 2>/dev/null || true
  rm -rf "$WORK"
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
# SQL as the servers' root, on the unit database of the test's folder.
sql() { inns mariadb --no-defaults --socket="$VAR/services/mysql/mysqld.sock" -uroot -N ksb -e "$1"; }
