#!/usr/bin/env bash
# scripts/services.sh as a user runs it, on a data folder of its own: up, down,
# up, down (with a display file left over from an earlier server), and an up
# that fails half-way, which must stop what it started. Everything runs in a
# network namespace of its own, so the servers' fixed ports never meet the
# servers the rest of the suite uses, and "nothing left" can be checked as
# "no process left in that namespace".
. "$(dirname "${BASH_SOURCE[0]}")/nslib.sh"

check_up() {
  local display; display=$(cat "$VAR/services/xvfb/display")
  [[ $display =~ ^:[0-9]+$ ]] || fail "display file holds '$display'"
  inns xdpyinfo -display "$display" >/dev/null 2>&1 || fail "Xvfb on $display does not answer"
  inns "$ROOT/scripts/services.sh" status | grep -c ': running' | grep -qx 4 \
    || fail "status does not show four servers running"
  echo "ok: up, Xvfb on $display (${SECONDS}s)"
}

echo "== up, down, up, down"
run up || fail "first up failed"
check_up
run down || fail "first down failed"
check_nothing_left "after the first down"
# What a server killed without its down leaves behind: the old display file.
printf '7\n' >"$VAR/services/xvfb/display.raw"
run up || fail "second up failed"
check_up
run down || fail "second down failed"
check_nothing_left "after the second down"

echo "== up with the directory server's port taken"
# SO_REUSEADDR: the directory server just stopped may leave connections of
# its own port in TIME_WAIT, which refuse a plain bind for a minute.
ip netns exec "$NS" /usr/bin/python3 -c '
import socket, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 3890)); s.listen(1); time.sleep(600)' &
BLOCKER=$!
deadline=$((SECONDS + 20))
until ip netns exec "$NS" bash -c 'exec 3<>/dev/tcp/127.0.0.1/3890' 2>/dev/null; do
  (( SECONDS < deadline )) || fail "the port blocker did not listen"
  sleep 0.1
done
if run up; then fail "up succeeded with port 3890 taken"; fi
grep -q 'up failed at: slapd' "$WORK/out" || fail "the failure does not name the slapd step"
grep -q 'stopping mysql' "$WORK/out" || fail "MariaDB, started before, is not said to be stopped"
check_nothing_left "after the failed up" "$BLOCKER"
kill "$BLOCKER"; wait "$BLOCKER" 2>/dev/null || true

echo "== up whose last step (the X server) fails"
mkdir -p "$WORK/bin"
printf '#!/bin/sh\necho "no screen today" >&2\nexit 1\n' >"$WORK/bin/Xvfb"
chmod 755 "$WORK/bin/Xvfb"
if run up PATH="$WORK/bin:$PATH"; then fail "up succeeded with a broken Xvfb"; fi
grep -q "up failed at: Xvfb: start (log: $VAR/services/xvfb/xvfb.log)" "$WORK/out" \
  || fail "the failure does not name the Xvfb step and its log"
for s in xvfb ejabberd slapd mysql; do
  grep -q "stopping $s" "$WORK/out" || fail "$s is not said to be stopped"
done
check_nothing_left "after the failed up"

echo "== up with a unit address that is no IPv4 address"
mkdir -p "$VAR/unit/config"
for text in "room-a" "10.0.0.300" "10.0.0.05" "10.0.0.5; rm -rf /"; do
  printf '%s\n' "$text" >"$VAR/unit/config/ipadd.txt"
  if run up; then fail "up succeeded with ipadd.txt \"$text\""; fi
  grep -qF "holds \"$text\", not an IPv4 address" "$WORK/out" || fail "the failure does not name ipadd.txt's text \"$text\""
  check_nothing_left "after the refused address \"$text\""
done
rm "$VAR/unit/config/ipadd.txt"

echo "PASS"
