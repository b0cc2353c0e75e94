#!/usr/bin/env bash
# The room unit's own XMPP account against a LAN peer that knows what the
# shipped programs hold, on a room unit started by scripts/room-unit.sh in a
# network namespace of its own: the fixed accounts' passwords are the data
# folder's own secrets (the shipped ones log in nowhere); a second login with
# the real password (another resource, the unit's own resource, QXmpp's
# default one) replaces the unit's session only until the unit's client logs
# in again, and the commands it left for the unit are not run; the unit's
# client also comes back after the XMPP server restarts, and serves a room
# member each time. Every peer is a process of its own
# (tests/support/xmpp_unit_account.py); the power programs are recording
# stand-ins. Meanwhile a watcher of the process list finds no secret (the
# folder's, the admitted member's XMPP passwords) on any command line of the
# room unit, its servers or the test's peers.
. "$(dirname "${BASH_SOURCE[0]}")/../services/nslib.sh"
BUILD=${TESSALO_BUILD:?TESSALO_BUILD names the build folder}
CONF=$VAR/unit/config
. "$(dirname "${BASH_SOURCE[0]}")/unitlib.sh"
PEER=$ROOT/tests/support/xmpp_unit_account.py
E=$VAR/services/ejabberd

peer() { ip netns exec "$NS" /usr/bin/python3 "$PEER" "$@" 2>>"$WORK/peer.err"; }
ejctl() { inns ejabberdctl --config-dir "$E/etc" --logs "$E/log" --spool "$E/db" "$@"; }
ini() { awk -F= -v k="$1" '$1==k {sub(/^[^=]*=/,""); print; exit}' "$CONF/unit.ini"; }
recorded() { cat "$WORK/shutdown.rec" "$WORK/reboot.rec" 2>/dev/null || true; }
stop_unit() { # Ctrl-C, then nothing of it may be left
  kill -INT "$UNIT"
  wait "$UNIT" || true
  UNIT=""
  grep -q 'nothing of the room unit is left running' "$OUT" || { show_out; fail "room-unit.sh did not stop cleanly"; }
  check_nothing_left "after Ctrl-C" "$WATCH"
}

# The unit's client answers a room member, admitted by the unit's display
# program just before (its handshake with the room code on the display gives
# the member's XMPP password; the unit's client hears only admitted members,
# and a member's leave ends its admission); prints the full JID it answered from.
unit_serves() { # <what>
  local out code="" pw
  [[ -e $CONF/roomcode.txt ]] && code=$(cat "$CONF/roomcodevalue.txt")
  out=$(peer admit 127.0.0.1 member p6ostrek9wy "$code" 60) \
    || { show_out; fail "$1: the room member was not admitted ($out)"; }
  pw=$(sed -n 's/^password //p' <<<"$out")
  printf '%s\n' "$pw" >>"$WORK/more-secrets"
  out=$(printf '%s\n' "$pw" | peer ask 127.0.0.1 member@127.0.0.1 - tessaloadmin@127.0.0.1 180) \
    || { show_out; fail "$1: the unit's client did not answer a room member ($out)"; }
  sed -n 's/^unit //p' <<<"$out"
}

mkdir -p "$CONF" "$WORK/bin"
for p in shutdown reboot; do
  printf '#!/bin/sh\necho "$*" >>"%s/%s.rec"\n' "$WORK" "$p" >"$WORK/bin/$p"
  chmod 755 "$WORK/bin/$p"
done
printf '[programs]\nshutdown=%s/bin/shutdown\nreboot=%s/bin/reboot\n' "$WORK" "$WORK" >"$CONF/unit.ini"

echo "== first start"
start_watch
start_unit
wait_out "Room unit running." 900

echo "== the fixed accounts' passwords are this folder's secrets"
for row in "admin_password admin v4rnish2qt7e" "service_password service t4skbr2e659" "master_password master -"; do
  read -r key name shipped <<<"$row"
  f=$VAR/services/$name.secret
  [[ -s $f ]] || fail "no $f"
  [[ $(stat -c %a "$f") == 600 ]] || fail "$f has mode $(stat -c %a "$f")"
  [[ $(ini "$key") == "$(cat "$f")" ]] || fail "unit.ini $key is not the secret of $f"
  [[ $(cat "$f") =~ ^[0-9a-f]{24}$ && $(cat "$f") != "$shipped" ]] || fail "$f holds no random secret"
done
[[ $(stat -c %a "$CONF/unit.ini") == 600 ]] || fail "unit.ini is readable by others"
grep -qF "$VAR/services/admin.secret" "$OUT" || fail "room-unit.sh does not say where the accounts' secrets are"
# A program holds a text (as bytes or as the UTF-16 of a Qt string literal).
holds() { /usr/bin/python3 -c 'import sys; d = open(sys.argv[1], "rb").read(); t = sys.argv[2]
sys.exit(0 if t.encode() in d or t.encode("utf-16-le") in d else 1)' "$@"; }
# The gateway keeps it as the fallback of its setting: the probe finds it there.
holds "$BUILD/bin/Tessalo" v4rnish2qt7e || fail "the probe does not find the fallback in the unit's client"
if [[ -f $BUILD/bin/TessaloParticipant ]] && holds "$BUILD/bin/TessaloParticipant" v4rnish2qt7e; then
  fail "the participant build holds the shipped admin password"
fi
echo "ok: secrets of the folder, mode 0600"

echo "== the shipped passwords log in nowhere"
while read -r account password; do
  rc=0; out=$(peer login 127.0.0.1 "$account@127.0.0.1/probe" "$password" 60) || rc=$?
  ((rc == 1)) || fail "$account with the shipped password: $out (exit $rc), not refused"
  echo "ok: $account with the shipped password refused"
done <<'ROWS'
tessaloadmin v4rnish2qt7e
oroadmin v4rnish2qt7e
tessalomaster v4rnish2qt7e
oromaster v4rnish2qt7e
nuvadmin t4skbr2e659
ROWS

echo "== an old client, and the visitor password, after an admission"
# An account as units before this version made them: its password is the
# visitor password.
xmpp_account member 127.0.0.1 p6ostrek9wy || fail "no room member account"
code=""; [[ -e $CONF/roomcode.txt ]] && code=$(cat "$CONF/roomcodevalue.txt")
rc=0; out=$(peer admit 127.0.0.1 member p6ostrek9wy "$code" 60 old) || rc=$?
grep -q '^reply 1$' <<<"$out" || fail "the old client's handshake was not answered ($out)"
((rc == 1)) || fail "an old client's XMPP login with the visitor password was taken ($out, exit $rc)"
rc=0; out=$(peer login 127.0.0.1 member@127.0.0.1/probe p6ostrek9wy 60) || rc=$?
((rc == 1)) || fail "after an admission the visitor password still logs in ($out, exit $rc)"
echo "ok: the old client is answered; its XMPP login with the visitor password is refused"

session=$(unit_serves "first start")
[[ $session =~ ^tessaloadmin@127\.0\.0\.1/s[0-9a-f]{32}$ ]] || fail "the unit's session $session has no random resource"
echo "ok: the unit's client serves a member from $session"

echo "== a second login as the unit's account (a separate process with the real password)"
adminpw=$(ini admin_password)
while IFS='|' read -r what resource; do
  [[ $resource == own ]] && resource=${session#*/}
  rc=0; out=$(printf '%s\n' "$adminpw" | peer takeover 127.0.0.1 "tessaloadmin@127.0.0.1/$resource" - 180 ShutDown Restart) \
    || rc=$?
  ((rc == 0)) || { show_out; fail "$what: the intruder's session was not replaced by the unit's client ($out)"; }
  grep -q '^session ' <<<"$out" || fail "$what: the intruder never had a session ($out)"
  before=$session
  session=$(unit_serves "$what")
  [[ $session != "$before" && $session != "tessaloadmin@127.0.0.1/$resource" ]] \
    || fail "$what: the unit answers from $session, not from a session of its own"
  [[ -z $(recorded) ]] || fail "$what: the intruder's words ran the power programs: $(recorded)"
  echo "ok: $what: replaced, the unit's client back as $session, nothing run"
done <<'ROWS'
another resource|intruder
the unit's own resource|own
QXmpp's default resource|QXmpp
ROWS

echo "== the XMPP server restarts"
ejctl stop >/dev/null 2>&1 || fail "ejabberdctl stop failed"
timeout 60 ejabberdctl --config-dir "$E/etc" --logs "$E/log" --spool "$E/db" stopped >/dev/null 2>&1 || true
deadline=$((SECONDS + 60))
while ejctl status >/dev/null 2>&1; do
  ((SECONDS < deadline)) || fail "ejabberd did not stop"
  sleep 0.5
done
inns "$ROOT/scripts/services.sh" up >"$WORK/up.out" 2>&1 || { cat "$WORK/up.out"; fail "services.sh up failed"; }
before=$session
session=$(unit_serves "after the restart")
[[ $session != "$before" ]] || fail "the unit answers from its session before the restart"
echo "ok: the unit's client back after the XMPP server restart as $session"

grep -q 'Tessalo ended' "$OUT" && { show_out; fail "the unit's client exited instead of logging in again"; }
[[ -z $(recorded) ]] || fail "power programs ran: $(recorded)"
stop_unit
stop_watch
check_no_secret "the room unit's whole run"
saw "scripts/room-unit.sh" "scripts/xmpp_accounts.py" "xmpp_unit_account.py takeover"
echo "PASS"
