#!/usr/bin/env bash
# scripts/room-unit.sh as a new user runs it, on an empty data folder in a
# network namespace of its own: the first start provisions a working room
# (room name and code on the display, the unit's client logged in) without
# touching what the user has set; a program killed with SIGKILL comes back;
# Ctrl-C stops everything; a second start keeps the room's data and the
# user's changes; a start beside a running room unit is refused.
. "$(dirname "${BASH_SOURCE[0]}")/../services/nslib.sh"
BUILD=${TESSALO_BUILD:?TESSALO_BUILD names the build folder}
CONF=$VAR/unit/config
. "$(dirname "${BASH_SOURCE[0]}")/unitlib.sh"

stop_unit() { # <signal>
  kill "-$1" "$UNIT"
  local rc=0
  wait "$UNIT" || rc=$?
  UNIT=""
  show_out
  grep -q 'nothing of the room unit is left running' "$OUT" || fail "room-unit.sh did not check what is left"
  check_nothing_left "after SIG$1 (exit status $rc)"
}
# Bright pixels (grey > 200) in a region of the room display: text in white.
bright_pixels() { # <w> <h> <x> <y>
  local display; display=$(cat "$VAR/services/xvfb/display")
  ip netns exec "$NS" ffmpeg -loglevel error -f x11grab -video_size 1920x1080 -i "$display" -frames:v 1 \
    -vf "crop=$1:$2:$3:$4" -pix_fmt gray -f rawvideo - \
    | /usr/bin/python3 -c 'import sys; print(sum(1 for b in sys.stdin.buffer.read() if b > 200))'
}

echo "== first start on an empty data folder (a room name the user set is there already)"
mkdir -p "$CONF"
printf 'Room 101\n' >"$CONF/roomnamevalueshow.txt"
start_unit
wait_out "Room unit running." 900
show_out
for f in ipadd.txt roomname.txt roomcode.txt roomcodeshow.txt refreshtime.txt strDateTime.txt ShareDirPath.txt \
         fileGatewayFeatues.txt; do
  [[ -e $CONF/$f ]] || fail "first start did not write $f"
done
[[ $(head -n1 "$CONF/ShareDirPath.txt") == "$VAR/unit/TessaloData" && -d $VAR/unit/TessaloData ]] \
  || fail "first start did not provision the share folder in the data folder"
[[ -x $VAR/unit/TessaloSettings ]] || fail "first start did not put the settings program in the data folder"
[[ $(cat "$CONF/ipadd.txt") == 127.0.0.1 ]] || fail "ipadd.txt is not the servers' address"
[[ $(cat "$CONF/roomnamevalueshow.txt") == "Room 101" ]] || fail "the user's room name was overwritten"
grep -q 'roomnamevalueshow' "$OUT" && fail "first start says it wrote the room name the user had set"

echo "== the room display shows the room name and code"
code=""
deadline=$((SECONDS + 60))
until [[ $code =~ ^[1-9]{4}$ ]]; do
  (( SECONDS < deadline )) || fail "no room code in roomcodevalue.txt"
  sleep 0.5; code=$(cat "$CONF/roomcodevalue.txt" 2>/dev/null || true)
done
# The room name window sits at the bottom left: "Room Name: Room 101" and
# "Code: NNNN" in white on the dark display.
deadline=$((SECONDS + 60))
until n=$(bright_pixels 960 270 0 810); (( n > 1500 )); do
  (( SECONDS < deadline )) || fail "room name window: only $n bright pixels (black display?)"
  sleep 1
done
echo "ok: code $code; $n bright pixels where the room name and code are (${SECONDS}s)"

echo "== the unit's client is logged in"
adminpw=$(awk -F= '/^admin_password=/{print $2}' "$CONF/unit.ini")
printf '%s\n' "$adminpw" | ip netns exec "$NS" /usr/bin/python3 "$ROOT/tests/support/xmpp_presence.py" 127.0.0.1 \
  tessalomaster@127.0.0.1 - tessaloadmin@127.0.0.1 60 || fail "the unit's client is not seen online"

echo "== the pair file server serves the pair folder on the unit's address, the call bridge listens there"
served=$(sed -n 's/^serving \(.*\) on 127\.0\.0\.1:9980$/\1/p' "$VAR/unit/Tessalolog/PairFileServer.out")
[[ -n $served && -d $served ]] || fail "PairFileServer does not say which folder it serves on 127.0.0.1:9980"
# A share is served under its name with the share's value; the name alone
# is not.
share=roomunit-check~0123456789abcdef0123456789abcdef.txt
printf 'pair words\n' >"$served/$share"
got=$(ip netns exec "$NS" curl -s --max-time 20 "http://127.0.0.1:9980/$share")
bare=$(ip netns exec "$NS" curl -s -o /dev/null -w '%{http_code}' --max-time 20 http://127.0.0.1:9980/roomunit-check.txt)
rm -f "$served/$share"
[[ $got == "pair words" ]] || fail "the pair file server did not serve a share of $served (got \"$got\")"
[[ $bare == 404 ]] || fail "the pair file server answered $bare to a name without its share's value"
[[ -n $(ip netns exec "$NS" ss -Hltn "src 127.0.0.1 and sport = :9979") ]] || fail "no call bridge on 127.0.0.1:9979"
echo "ok: $served served on 127.0.0.1:9980; call bridge on 127.0.0.1:9979"

echo "== a program killed with SIGKILL comes back"
viewer=$(pid_of NUVViewer)
[[ -n $viewer ]] || fail "no NUVViewer running"
killed_at=$SECONDS
kill -9 "$viewer"
wait_out "NUVViewer ended (killed by signal 9)" 30
wait_out "NUVViewer is back" 120
echo "ok: NUVViewer back $((SECONDS - killed_at))s after SIGKILL"
# The unit's client dials its link to the viewer again and says it is in.
deadline=$((SECONDS + 60))
until grep -qF "the room unit's client logged in" "$VAR/unit/Tessalolog/NUVViewer.out" 2>/dev/null; do
  (( SECONDS < deadline )) || { tail -n 20 "$VAR/unit/Tessalolog/NUVViewer.out"; fail "the unit's client did not link to the restarted viewer"; }
  sleep 0.5
done
echo "ok: the unit's client linked to the restarted viewer $((SECONDS - killed_at))s after SIGKILL"

echo "== what the room stores, and a setting the user changes"
sql "INSERT INTO AppUserList (AppLoginName, Password) VALUES ('keeper', MD5('pw'));
     INSERT INTO ProjectorLog (UserName, ActivityDate, Comments) VALUES ('keeper', CURDATE(), 'LoggedIn');"
rm "$CONF/roomcodeshow.txt"
stop_unit INT

echo "== second start keeps them"
start_unit
wait_out "Room unit running." 900
[[ $(sql "SELECT COUNT(*) FROM AppUserList WHERE AppLoginName = 'keeper'") == 1 ]] || fail "AppUserList row lost"
[[ $(sql "SELECT COUNT(*) FROM ProjectorLog WHERE UserName = 'keeper'") == 1 ]] || fail "ProjectorLog row lost"
[[ ! -e $CONF/roomcodeshow.txt ]] || fail "second start brought back roomcodeshow.txt, which the user removed"
grep -q 'first start' "$OUT" && fail "second start provisioned again"
echo "ok: rows kept, the user's change kept"

# A start beside the running room unit: with its data folder, and with a data
# folder of its own in the same place (the ports are taken). Each says why it
# refuses, starts nothing and leaves the running one as it is.
again() { # <what> <expected text> [env...]
  local what=$1 text=$2; shift 2
  local api rc=0; api=$(pid_of NUVApiServer)
  ip netns exec "$NS" env -u DISPLAY TESSALO_VAR="$VAR" TESSALO_BUILD="$BUILD" "$@" \
    timeout 600 "$ROOT/scripts/room-unit.sh" --no-setup >"$WORK/again.out" 2>&1 || rc=$?
  sed 's/^/    /' "$WORK/again.out"
  ((rc != 124)) || fail "$what: room-unit.sh had not refused within 600 s (waiting for it to say why and end)"
  ((rc == 1)) || fail "$what: room-unit.sh ended with $rc"
  grep -qF -- "$text" "$WORK/again.out" || fail "$what: no \"$text\""
  grep -q 'ready (pid' "$WORK/again.out" && fail "$what: it started a program"
  kill -0 "$UNIT" 2>/dev/null || fail "$what: the running room unit ended"
  [[ $(pid_of NUVApiServer) == "$api" ]] || fail "$what: the running unit's NUVApiServer changed"
  echo "ok: $what refused"
}
again "a second start on the same data folder" "error: a room unit already runs on $VAR/unit (room-unit.sh pid"
again "a start on a data folder without unit.ini" "error: no $WORK/other/config/unit.ini" \
  TESSALO_HOME="$WORK/other"
mkdir -p "$WORK/other/config"
cp "$CONF/unit.ini" "$WORK/other/config/"
again "a start on another data folder" "error: port 9982, which NUVApiServer serves, is in use already" \
  TESSALO_HOME="$WORK/other"
[[ ! -e $WORK/other/config/ipadd.txt ]] || fail "the refused start wrote the room's settings"
stop_unit TERM
echo "PASS"
