#!/usr/bin/env bash
# own_netns.sh NAME COMMAND...: runs COMMAND in a network namespace of its
# own (lo up, so 127.0.0.1 and 127.0.0.2 are the namespace's alone) with
# servers of its own: scripts/services.sh up --second-host with a data folder
# of its own (TESSALO_VAR), which COMMAND gets. The fixed ports COMMAND binds
# or dials then meet no other test, and tests that bind the same ports run
# side by side. Afterwards everything still running in the namespace is
# ended, and the namespace and the folder are removed. The exit status is
# COMMAND's (1 when the servers did not come up).
#
# Without root or ip netns, COMMAND runs here with the servers of this
# namespace, one such test at a time ($TESSALO_CTEST_LOCK.ports).
#
# own_netns.sh --prepare: only makes the servers' folder the namespaces copy
# (below), when it is missing, so that the first tests do not wait for it.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
NAME=${1:?usage: own_netns.sh NAME COMMAND... | --prepare}
shift
PREPARE=0
[[ $NAME == --prepare ]] && PREPARE=1
[[ ${1:-} == -- ]] && shift
(($#)) || ((PREPARE)) || { echo "own_netns: no command" >&2; exit 2; }

if [[ $(id -u) -ne 0 ]] || ! command -v ip >/dev/null 2>&1; then
  ((PREPARE)) && exit 0
  exec flock "${TESSALO_CTEST_LOCK:-/tmp/tessalo-ctest.lock}.ports" "$@"
fi

# (A name of at most 40 characters: ip takes longer ones, other tools not.)
NS=tessalo-$(printf '%s' "$NAME" | tr -c 'A-Za-z0-9_.-' _ | tail -c 24)-$$
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tessalo-ns-XXXXXX")
chmod 755 "$WORK"          # ejabberd runs as its own user and must reach its folder
VAR=$WORK/var

ns_pids() { ip netns pids "$NS" 2>/dev/null || true; }
cleanup() {
  local rc=$? pid pids deadline
  trap - EXIT INT TERM
  set +e
  # The servers' data goes with the folder: they are ended, not shut down
  # one by one (TERM first, so that the X server removes its lock files).
  for sig in TERM KILL; do
    for pid in $(ns_pids); do kill -"$sig" "$pid" 2>/dev/null; done
    deadline=$((SECONDS + 15))
    while pids=$(ns_pids) && [[ -n $pids ]] && ((SECONDS < deadline)); do sleep 0.1; done
  done
  pids=$(ns_pids)
  [[ -z $pids ]] || echo "own_netns: still running in $NS after KILL: $pids" >&2
  ip netns del "$NS" 2>/dev/null
  rm -rf "$WORK"
  exit "$rc"
}
CHILD=""
trap cleanup EXIT
trap '[[ -z $CHILD ]] || kill -TERM "$CHILD" 2>/dev/null; exit 143' TERM
trap '[[ -z $CHILD ]] || kill -TERM "$CHILD" 2>/dev/null; exit 130' INT

# Namespaces of earlier runs whose script was killed outright (CTest's
# time-out): their servers would run on for ever.
for old in $(ip netns list 2>/dev/null | awk '{print $1}' | grep -E '^tessalo-.+-[0-9]+$' || true); do
  kill -0 "${old##*-}" 2>/dev/null && continue
  for pid in $(ip netns pids "$old" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
  ip netns del "$old" 2>/dev/null || true
done

if ((!PREPARE)); then
  ip netns add "$NS"
  ip netns exec "$NS" ip link set lo up
fi

# The servers' folder is made once per build (services.sh up, then down, in
# a namespace of its own) and copied for each test: a kept folder comes up
# in half the time of a new one (no database install, accounts, directory
# load or certificates). It is made again when what makes it has changed.
start=$SECONDS
TEMPLATES=${TESSALO_BIN_DIR:-$ROOT/build/bin}/../netns-template
mkdir -p "$TEMPLATES"
KEY=$(cat "$ROOT"/scripts/* "$ROOT"/db/* 2>/dev/null | sha1sum | cut -c1-16)
(
  flock 8
  if [[ ! -f $TEMPLATES/$KEY/ready ]]; then
    find "$TEMPLATES" -mindepth 1 -maxdepth 1 -exec rm -rf {} +
    mkdir -m 755 "$TEMPLATES/$KEY"
    tns=tessalo-tpl-$BASHPID
    ip netns add "$tns"
    ip netns exec "$tns" ip link set lo up
    rc=0
    { ip netns exec "$tns" env TESSALO_VAR="$TEMPLATES/$KEY/var" "$ROOT/scripts/services.sh" up --second-host \
      && ip netns exec "$tns" env TESSALO_VAR="$TEMPLATES/$KEY/var" "$ROOT/scripts/services.sh" down; } \
      >"$TEMPLATES/$KEY/services.out" 2>&1 || rc=$?
    for pid in $(ip netns pids "$tns" 2>/dev/null); do kill -KILL "$pid" 2>/dev/null || true; done
    ip netns del "$tns" 2>/dev/null || true
    ((rc == 0)) || { sed 's/^/    /' "$TEMPLATES/$KEY/services.out"; exit 1; }
    touch "$TEMPLATES/$KEY/ready"
  fi
  ((PREPARE)) || cp -a "$TEMPLATES/$KEY/var" "$VAR"
) 8>"$TEMPLATES.lock" || {
  ((PREPARE)) && { echo "own_netns: the servers' folder could not be made (above)"; exit 1; }
  echo "own_netns: no servers' folder to copy (above): $NS makes its own"
}
((PREPARE)) && { echo "own_netns: the servers' folder is ready ($((SECONDS - start)) s)"; exit 0; }
if ! ip netns exec "$NS" env TESSALO_VAR="$VAR" "$ROOT/scripts/services.sh" up --second-host \
     >"$WORK/services.out" 2>&1; then
  sed 's/^/    /' "$WORK/services.out"
  echo "own_netns: the servers of namespace $NS did not come up (above)"
  exit 1
fi
echo "own_netns: $NS with its own servers up in $((SECONDS - start)) s"
# In the background, so that a TERM (CTest's time-out) is acted on at once.
ip netns exec "$NS" env TESSALO_VAR="$VAR" "$@" &
CHILD=$!
set +e
wait "$CHILD"
rc=$?
CHILD=""
exit "$rc"
