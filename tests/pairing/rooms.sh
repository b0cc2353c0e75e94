#!/usr/bin/env bash
# Two room units paired, each started by scripts/room-unit.sh in a network
# namespace of its own with its own servers (MariaDB, ejabberd, slapd, X
# server), NUVPlayer, NUVApiServer, PairFileServer, CallBridge and client,
# on a LAN: unit A at 10.251.0.1, unit B at 10.251.0.2, and a third
# namespace at 10.251.0.3 for the room members' laptops and the pairing
# master (a bridge joins the three). tst_pairing_rooms runs there: it pairs
# the units with the codes typed into their pairing dialogs, shares files
# from each kind of sender and checks what each kind of receiver gets.
#
# Each unit's desktop opener (xdg-open) is a recorder: what the unit opens
# is written to <unit folder>/opened.txt.
. "$(dirname "${BASH_SOURCE[0]}")/../services/nslib.sh"
BUILD=${TESSALO_BUILD:?TESSALO_BUILD names the build folder}
TEST=$BUILD/tests/tst_pairing_rooms
for program in "$TEST" "$BUILD/tests/pairing_unit" "$BUILD/tests/drag_source" "$BUILD/bin/PairingMaster"; do
  [[ -x $program ]] || fail "$program is not built"
done

NSA=$NS
NSB=tessalo-pairb-$$
NSL=tessalo-pairl-$$
ADDR_A=10.251.0.1
ADDR_B=10.251.0.2
ADDR_L=10.251.0.3
declare -A UNIT_NS=([a]=$NSA [b]=$NSB) UNIT_VAR=([a]=$VAR [b]=$WORK/b/var) UNIT_PID=()
MASTER_PW=$(openssl rand -hex 12)

rooms_cleanup() {
  local rc=$? u pid pids deadline
  trap - EXIT
  # (A failing command here must not end the cleanup half-way.)
  set +e
  for u in a b; do
    pid=${UNIT_PID[$u]:-}
    [[ -n $pid ]] || continue
    kill -TERM "$pid" 2>/dev/null || true
    deadline=$((SECONDS + 60))
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.2; done
    kill -9 "$pid" 2>/dev/null || true
  done
  for u in b; do
    ip netns exec "${UNIT_NS[$u]}" env TESSALO_VAR="${UNIT_VAR[$u]}" "$ROOT/scripts/services.sh" down >/dev/null 2>&1 || true
  done
  for ns in "$NSB" "$NSL"; do
    deadline=$((SECONDS + 10))
    while pids=$(ip netns pids "$ns" 2>/dev/null) && [[ -n $pids ]] && ((SECONDS < deadline)); do
      for pid in $pids; do kill -9 "$pid" 2>/dev/null || true; done
      sleep 0.1
    done
    ip netns del "$ns" 2>/dev/null || true
  done
  # Unit A's namespace, its servers and the folder go last; ns_cleanup takes
  # the exit status from $?.
  (exit "$rc")
  ns_cleanup
}
trap rooms_cleanup EXIT

echo "== the LAN: unit A $ADDR_A, unit B $ADDR_B, the laptops and the master $ADDR_L"
ip netns add "$NSB"
ip netns add "$NSL"
ip netns exec "$NSB" ip link set lo up
ip netns exec "$NSL" ip link set lo up
ip netns exec "$NSL" ip link add lan type bridge
ip netns exec "$NSL" ip addr add "$ADDR_L/24" dev lan
ip netns exec "$NSL" ip link set lan up
for row in "a $NSA $ADDR_A" "b $NSB $ADDR_B"; do
  read -r u ns addr <<<"$row"
  ip netns exec "$NSL" ip link add "port$u" type veth peer name eth0 netns "$ns"
  ip netns exec "$NSL" ip link set "port$u" master lan up
  ip netns exec "$ns" ip addr add "$addr/24" dev eth0
  ip netns exec "$ns" ip link set eth0 up
done

echo "== each unit's data folder, as its installer leaves it"
# The unit's address, its room name, the pairing master's password (the same
# in both rooms), a pair folder of its own, the client's trace log on, and
# unit B's bounds on what it takes: offers of its members and pair downloads
# of at most 3 MB.
for u in a b; do
  home=${UNIT_VAR[$u]}/unit
  mkdir -p "$home/config" "$WORK/$u/bin"
  if [[ $u == a ]]; then addr=$ADDR_A; else addr=$ADDR_B; fi
  echo "$addr" >"$home/config/ipadd.txt"
  echo "Room ${u^^}" >"$home/config/roomnamevalueshow.txt"
  : >"$home/config/enabllog.txt"
  {
    printf '[pairing]\nmaster_xmpp_password=%s\n\n[client]\npair_folder=%s/pair/\n' "$MASTER_PW" "$home"
    [[ $u == b ]] && printf 'offer_max_bytes=3000000\npair_download_max_bytes=3000000\n'
  } >"$home/config/unit.ini"
  printf '#!/bin/sh\necho "$1" >>"%s/opened.txt"\n' "$WORK/$u" >"$WORK/$u/bin/xdg-open"
  chmod 755 "$WORK/$u/bin/xdg-open"
done

echo "== the servers of each unit (one after the other: they share the machine's ejabberd and MariaDB set-up)"
for u in a b; do
  ip netns exec "${UNIT_NS[$u]}" env TESSALO_VAR="${UNIT_VAR[$u]}" "$ROOT/scripts/services.sh" up \
    >"$WORK/services-$u.out" 2>&1 || { sed 's/^/    /' "$WORK/services-$u.out"; fail "services.sh up of unit ${u^^} failed"; }
done

echo "== both room units, as scripts/room-unit.sh starts them"
for u in a b; do
  ip netns exec "${UNIT_NS[$u]}" env --default-signal=INT -u DISPLAY PATH="$WORK/$u/bin:$PATH" \
    TESSALO_VAR="${UNIT_VAR[$u]}" TESSALO_BUILD="$BUILD" TESSALO_READY_LIMIT=400 \
    "$ROOT/scripts/room-unit.sh" --no-setup >"$WORK/unit-$u.out" 2>&1 &
  UNIT_PID[$u]=$!
done
for u in a b; do
  deadline=$((SECONDS + 900))
  until grep -qF "Room unit running." "$WORK/unit-$u.out"; do
    kill -0 "${UNIT_PID[$u]}" 2>/dev/null || { sed 's/^/    /' "$WORK/unit-$u.out"; fail "room-unit.sh of unit ${u^^} ended"; }
    ((SECONDS < deadline)) || { sed 's/^/    /' "$WORK/unit-$u.out"; fail "unit ${u^^} was not running within 900s"; }
    sleep 0.5
  done
  echo "ok: unit ${u^^} running (${SECONDS}s)"
done

echo "== the laptops' settings: both units' certificates trusted"
LAPTOP=$WORK/laptop/var
mkdir -p "$LAPTOP/unit/config"
cat "$VAR/services/ejabberd/etc/c.pem" "${UNIT_VAR[b]}/services/ejabberd/etc/c.pem" >"$WORK/laptop/both.pem"
printf '[xmpp]\nport=5222\nca_certificate=%s\n\n[pairing]\nmaster_xmpp_password=%s\n' \
  "$WORK/laptop/both.pem" "$MASTER_PW" >"$LAPTOP/unit/config/unit.ini"
chmod 600 "$LAPTOP/unit/config/unit.ini"

echo "== tst_pairing_rooms on the LAN"
rc=0
ip netns exec "$NSL" env -u DISPLAY -u TESSALO_HOME TESSALO_VAR="$LAPTOP" TESSALO_BIN_DIR="$BUILD/bin" \
  PAIR_UNIT_A="$ADDR_A" PAIR_UNIT_B="$ADDR_B" \
  PAIR_HOME_A="$VAR/unit" PAIR_HOME_B="${UNIT_VAR[b]}/unit" \
  PAIR_SERVICES_A="$VAR/services" PAIR_SERVICES_B="${UNIT_VAR[b]}/services" \
  PAIR_OPENED_A="$WORK/a/opened.txt" PAIR_OPENED_B="$WORK/b/opened.txt" \
  PAIR_NS_A="$NSA" PAIR_NS_B="$NSB" PAIR_LAPTOPS="$ADDR_L" \
  QT_QPA_PLATFORM=offscreen "$TEST" "$@" || rc=$?
if ((rc != 0)); then
  for u in a b; do
    echo "-- room-unit.sh of unit ${u^^}:"; sed 's/^/    /' "$WORK/unit-$u.out" | tail -n 40
  done
  # What the units' programs said last, and the client's trace (the folder
  # goes with the test).
  for u in a b; do
    for f in "${UNIT_VAR[$u]}"/unit/Tessalolog/{Tessalo,NUVApiServer,PairFileServer,NUVPlayer}.out \
      "${UNIT_VAR[$u]}"/unit/Tessalolog/tessaloclient.txt "${UNIT_VAR[$u]}"/unit/config/nuvapilog.txt; do
      [[ -s $f ]] || continue
      echo "-- unit ${u^^}: the end of $(basename "$f"):"; tail -n 40 "$f" | sed 's/^/    /'
    done
  done
  # The whole logs are kept: what went wrong often happened minutes before
  # the end that is shown.
  KEPT=$BUILD/test-logs/pairing_rooms-$(date +%Y%m%d-%H%M%S)-$$
  for u in a b; do
    mkdir -p "$KEPT/unit-$u"
    cp -p "${UNIT_VAR[$u]}"/unit/Tessalolog/*.{out,txt} "${UNIT_VAR[$u]}"/unit/config/nuvapilog.txt \
      "$WORK/unit-$u.out" "$KEPT/unit-$u/" 2>/dev/null || true
  done
  echo "-- the units' whole logs are kept in $KEPT"
  fail "tst_pairing_rooms failed (exit status $rc)"
fi
echo "PASS"
