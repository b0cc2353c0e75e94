#!/usr/bin/env bash
# The room scenario end to end, in a network namespace of its own: a start of
# scripts/room-unit.sh that fails part-way leaves nothing behind; the room
# unit comes up with room-unit.sh's own steps; a participant goes through a
# meeting (scripts/room-scenario.sh); the unit's client killed mid-run is
# reported, takes what it started with it and comes back; Ctrl-C stops
# everything.
. "$(dirname "${BASH_SOURCE[0]}")/../services/nslib.sh"
BUILD=${TESSALO_BUILD:?TESSALO_BUILD names the build folder}
CONF=$VAR/unit/config
. "$(dirname "${BASH_SOURCE[0]}")/../roomunit/unitlib.sh"

children_of() { # <pid>
  local pid
  for pid in $(ip netns pids "$NS"); do
    [[ $(awk '{print $4}' "/proc/$pid/stat" 2>/dev/null) == "$1" ]] && echo "$pid"
  done
  return 0
}

# Nothing is written by hand: the first start provisions the share folder
# (inside the data folder), and the scenario sets the room to database
# accounts for its run (so that a participant's request for the display
# waits for a staff member's grant) and puts it back.
mkdir -p "$CONF"

echo "== a start that fails part-way: NUVMouseServer exits at once"
BAD=$WORK/badbuild
mkdir -p "$BAD/bin"
for f in "$BUILD"/bin/*; do ln -s "$f" "$BAD/bin/"; done
rm "$BAD/bin/NUVMouseServer"
printf '#!/bin/sh\necho "no pointer device" >&2\nexit 3\n' >"$BAD/bin/NUVMouseServer"
chmod +x "$BAD/bin/NUVMouseServer"
start_unit "$BAD"
rc=0; wait "$UNIT" || rc=$?
UNIT=""
show_out
(( rc != 0 )) || fail "room-unit.sh succeeded with a failing NUVMouseServer"
grep -qF "NUVMouseServer ended while starting (exit status 3)" "$OUT" || fail "the failed step is not named"
grep -qF "no pointer device" "$OUT" || fail "the end of the failed program's output is not shown"
grep -q 'nothing of the room unit is left running' "$OUT" || fail "room-unit.sh did not check what is left"
check_nothing_left "after the failed start"

echo "== the room unit comes up"
start_unit "$BUILD"
wait_out "Room unit running." 900

echo "== the meeting"
# The unit plays sound into a file the test can read (no sound card here).
printf '\n[audio]\noutput_driver=wav\noutput_file=%s\n' "$WORK/room-sound.wav" >>"$CONF/unit.ini"
ended_before=$(grep -c ' ended (' "$OUT" || true)
player_ended_before=$(grep -c 'NUVPlayer ended (' "$OUT" || true)
rc=0
ip netns exec "$NS" env TESSALO_VAR="$VAR" TESSALO_BUILD="$BUILD" ROOM_SOUND_FILE="$WORK/room-sound.wav" \
  "$ROOT/scripts/room-scenario.sh" \
  >"$WORK/scenario.out" 2>&1 || rc=$?
sed 's/^/    /' "$WORK/scenario.out"
if (( rc != 0 )); then
  show_out
  # The unit's whole logs are kept (what the room display's programs said
  # while a step waited is not in the lines shown).
  KEPT=$BUILD/test-logs/roomscenario-$(date +%Y%m%d-%H%M%S)-$$
  mkdir -p "$KEPT"
  cp -p "$VAR"/unit/Tessalolog/*.{out,txt} "$VAR"/unit/config/nuvapilog.txt "$OUT" "$WORK/scenario.out" "$KEPT/" \
    2>/dev/null || true
  echo "-- the unit's whole logs are kept in $KEPT"
  fail "the scenario failed (exit status $rc)"
fi
[[ $(head -n1 "$CONF/ShareDirPath.txt") == "$VAR/unit/TessaloData" ]] || fail "the first start did not name the share folder in the data folder"
[[ ! -e $CONF/chkPresentationMode.txt ]] || fail "the scenario did not put the room's presentation mode back"
grep -q "room-scenario: NUVPlayer is back" "$WORK/scenario.out" || fail "the scenario did not restart NUVPlayer for the presentation mode"
for step in unitIsRunning wrongCodeIsRefused loginWithRoomCode staffJoins presentOnRoomDisplay soundReachesRoomUnit \
            fileReachesShareFolder chatBothWays stopBringsRoomScreensBack whiteboardOnRoomUnit logoutLeavesNothing; do
  grep -q "^room-scenario: $step: ok" "$WORK/scenario.out" || fail "step $step did not pass"
done
# The unit's programs open their database connections once, by name.
if grep -lE "duplicate connection name|is still in use" "$VAR"/unit/Tessalolog/*.out; then
  fail "a program of the room unit added a database connection again (files above)"
fi
# The programs' output is for an operator: no line for each arrival, each
# helper that did its job, each pointer record or an option libvlc ignores.
if grep -nE "no process found|UnSetDisplayConf.sh: display on|option --ftp-caching|^ALSA lib|XDG_RUNTIME_DIR|In SetNetwrkStatus" \
     "$VAR"/unit/Tessalolog/*.out; then
  fail "noise in the room unit's output (lines above)"
fi
# The meeting ended no program of the room unit.
# (Besides the two restarts of NUVPlayer the scenario made for the presentation mode.)
restarts=$(grep -c "room-scenario: restarting NUVPlayer" "$WORK/scenario.out" || true)
ended_now=$(grep -c ' ended (' "$OUT" || true)
player_ended=$(( $(grep -c 'NUVPlayer ended (' "$OUT" || true) - player_ended_before ))
(( ended_now - ended_before == restarts && player_ended == restarts )) || { show_out; fail "a program of the room unit ended during the meeting"; }

echo "== the unit's client killed part-way"
client=$(pid_of Tessalo)
[[ -n $client ]] || fail "no Tessalo running"
kids=$(children_of "$client")
echo "Tessalo pid $client, its children: ${kids:-none}"
kill -9 "$client"
wait_out "Tessalo ended (killed by signal 9)" 30
for kid in $kids; do
  deadline=$((SECONDS + 30))
  name=$(cat "/proc/$kid/comm" 2>/dev/null || true)
  while [[ -e /proc/$kid ]] && ! grep -q '^State:.*Z' "/proc/$kid/status" 2>/dev/null; do
    (( SECONDS < deadline )) || fail "child $kid ($name) outlived the killed client"
    sleep 0.2
  done
done
wait_out "Tessalo is back" 300
echo "ok: the client's children ended with it, and it came back"

echo "== Ctrl-C"
kill -INT "$UNIT"
rc=0; wait "$UNIT" || rc=$?
UNIT=""
show_out
grep -q 'nothing of the room unit is left running' "$OUT" || fail "room-unit.sh did not check what is left"
check_nothing_left "after Ctrl-C (exit status $rc)"
echo "PASS"
