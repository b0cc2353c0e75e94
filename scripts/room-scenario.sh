#!/usr/bin/env bash
# The room scenario against a running room unit (scripts/room-unit.sh) that
# admits database accounts only (config/chkPresentationMode.txt holding 1, the
# settings program's database authentication): a participant's client, with
# a data folder and an X server of its own, logs in with an account of the
# participant group, first with a wrong room code (refused) and then the one
# on the room display; a staff member's client (a second program, its own
# data folder and X server) logs in with a staff account; the participant
# asks for the display, the staff member's allow window shows the request and
# a click on it grants the display, and only then the participant's test
# pattern appears on the room display; its sound and a shared file reach the
# unit; the two chat both ways; the participant stops (the room screens come
# back); at the room display the unit's own client opens its whiteboard,
# draws and writes notes on two pages and saves them as PDF into its share
# folder (pointer and keyboard of the room display, xdotool); and both log
# out (no session, UserLoggedIn row or program of them left). The two accounts are made for the run and removed after it. One line
# per step, then the timeline in seconds.
#
#   scripts/room-scenario.sh
#
# TESSALO_VAR names the unit's folder as for room-unit.sh (default ./var);
# ROOM_DISPLAY the room display when room-unit.sh ran on your own $DISPLAY
# (default: the services' X server); ROOM_SOUND_FILE the file the unit's
# audio receiver writes ([audio] output_driver=wav, output_file= in the unit's
# unit.ini). Without it the scenario sets the receiver to write such a file
# for its run (the room hears nothing meanwhile) and puts unit.ini back as it
# was when it ends. Builds build/tests/room_scenario when it is missing.
#
# Before the meeting it checks what the room needs and stops at once, saying
# what to set, when something is missing. A room that admits more than
# database accounts is set to database accounts for the run: the scenario
# writes config/chkPresentationMode.txt, restarts the unit's NUVPlayer (which
# reads it at its start; room-unit.sh starts it again) and puts the file and
# the player back as they were when it ends.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TESSALO_BUILD:-$ROOT/build}
export TESSALO_VAR=${TESSALO_VAR:-$ROOT/var}
export ROOM_UNIT_HOME=${TESSALO_HOME:-$TESSALO_VAR/unit}
CONF=$ROOM_UNIT_HOME/config
say() { printf 'room-scenario: %s\n' "$*"; }
stop() { say "error: $*" >&2; exit 1; }

[[ -s $CONF/unit.ini ]] || stop "no room unit in $ROOM_UNIT_HOME (start scripts/room-unit.sh)"
if [[ ! -x $BUILD/tests/room_scenario ]]; then
  say "building room_scenario into $BUILD"
  "$ROOT/scripts/setup.sh" room_scenario >&2 || stop "the scenario could not be built (output above)"
fi

# The room unit's programs carry TESSALO_ROOM_UNIT=<data folder>:<pid> (room-unit.sh).
unit_pid() { # program name: the pid of the unit's copy, or nothing
  local f pid
  for f in /proc/[0-9]*/environ; do
    pid=${f#/proc/}; pid=${pid%/environ}
    [[ $(cat "/proc/$pid/comm" 2>/dev/null) == "$1" ]] || continue
    tr '\0' '\n' <"$f" 2>/dev/null | grep -qF "TESSALO_ROOM_UNIT=$ROOM_UNIT_HOME:" && { echo "$pid"; return 0; }
  done
  return 0
}
listens() { [[ -n $(ss -Hltn "sport = :$1" 2>/dev/null) ]]; }
for port in 9982 9984 9989 9990 9991; do
  listens "$port" || stop "nothing listens on port $port: is scripts/room-unit.sh running (and ready)?"
done
[[ -e $CONF/roomcode.txt ]] || stop "the room code is off: create $CONF/roomcode.txt (room-unit.sh's first start does) and restart the room unit"
share=$(head -n1 "$CONF/ShareDirPath.txt" 2>/dev/null || true)
[[ -n $share && -d $share ]] || stop "no share folder: $CONF/ShareDirPath.txt must name an existing folder (room-unit.sh's first start writes one)"

restart_player() { # why
  local old new deadline
  old=$(unit_pid NUVPlayer)
  [[ -n $old ]] || stop "the room unit's NUVPlayer is not running"
  say "restarting NUVPlayer (pid $old) $1"
  kill -TERM "$old"
  deadline=$((SECONDS + 120))
  while :; do
    new=$(unit_pid NUVPlayer)
    [[ -n $new && $new != "$old" ]] && ss -Hltnp "sport = :9984" 2>/dev/null | grep -q "pid=$new," && break
    ((SECONDS < deadline)) || stop "NUVPlayer did not come back on port 9984 within 120 s (room-unit.sh restarts it)"
    sleep 0.5
  done
  say "NUVPlayer is back (pid $new)"
}

MODE_FILE=$CONF/chkPresentationMode.txt
mode_before=""; had_mode=0
if [[ -e $MODE_FILE ]]; then had_mode=1; mode_before=$(cat "$MODE_FILE"); fi
set_mode=0
if [[ $(head -n1 "$MODE_FILE" 2>/dev/null || true) != 1 ]]; then
  set_mode=1
  printf '1\n' >"$MODE_FILE"
  restart_player "so that the room admits database accounts only for this run"
fi
# The scenario's programs get a runtime folder of their own (Qt warns
# without one).
XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/room-scenario.XXXXXX")
export XDG_RUNTIME_DIR
# The unit's audio receiver, started for the participant's sound, reads its
# output at its start: for this run it writes a WAV file the scenario reads.
INI=$CONF/unit.ini
ini_saved=""
if [[ -z ${ROOM_SOUND_FILE:-} ]]; then
  sound_dir=$(mktemp -d "${TMPDIR:-/tmp}/room-scenario-XXXXXX")
  ini_saved=$sound_dir/unit.ini
  cp -p "$INI" "$ini_saved"
  export ROOM_SOUND_FILE=$sound_dir/room-sound.wav
  # Every output key of [audio] is left out, then the two of this run
  # stand at the section's head (a new section when there is none).
  awk -v file="$ROOM_SOUND_FILE" '
    function ours() { print "output_driver=wav"; print "output_file=" file; done = 1 }
    /^[ \t]*\[/ { section = $0; gsub(/[ \t]/, "", section); print; if (section == "[audio]") ours(); next }
    section == "[audio]" && /^[ \t]*output_(driver|file)[ \t]*=/ { next }
    { print }
    END { if (!done) { print ""; print "[audio]"; ours() } }' "$ini_saved" >"$INI.scenario"
  cat "$INI.scenario" >"$INI"   # the file itself keeps its owner and mode
  rm -f "$INI.scenario"
  say "the unit's audio receiver writes $ROOM_SOUND_FILE for this run"
fi
put_back() {
  rm -rf "$XDG_RUNTIME_DIR"
  if [[ -n $ini_saved ]]; then
    cat "$ini_saved" >"$INI"
    rm -rf "$(dirname "$ini_saved")"
  fi
  ((set_mode)) || return 0
  if ((had_mode)); then printf '%s' "$mode_before" >"$MODE_FILE"; else rm -f "$MODE_FILE"; fi
  restart_player "to put the room's presentation mode back" || true
}
trap put_back EXIT

export TESSALO_SOURCE_DIR=$ROOT TESSALO_BIN_DIR=$BUILD/bin
# The participant has a data folder of its own (the program makes it).
rc=0
env -u TESSALO_HOME "$BUILD/tests/room_scenario" -silent || rc=$?
exit "$rc"
