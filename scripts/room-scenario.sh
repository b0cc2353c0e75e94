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
# unit.ini), without which the sound step is skipped. Needs build/tests/room_scenario
# (cmake --build build --target room_scenario).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TESSALO_BUILD:-$ROOT/build}
export TESSALO_VAR=${TESSALO_VAR:-$ROOT/var}
export ROOM_UNIT_HOME=${TESSALO_HOME:-$TESSALO_VAR/unit}
[[ -x $BUILD/tests/room_scenario ]] || { echo "room-scenario: error: no $BUILD/tests/room_scenario: build it first" >&2; exit 1; }
[[ -s $ROOM_UNIT_HOME/config/unit.ini ]] || { echo "room-scenario: error: no room unit in $ROOM_UNIT_HOME (start scripts/room-unit.sh)" >&2; exit 1; }
export TESSALO_SOURCE_DIR=$ROOT TESSALO_BIN_DIR=$BUILD/bin
# The participant has a data folder of its own (the program makes it).
unset TESSALO_HOME
exec "$BUILD/tests/room_scenario" -silent
