#!/usr/bin/env bash
# The room scenario against a running room unit (scripts/room-unit.sh): a
# participant's client, with a data folder and an X server of its own, logs
# in with a wrong room code (refused) and then the one on the room display,
# presents a test pattern that must appear on the room display, shares a file
# that must reach the unit's share folder, stops (the room screens come back)
# and logs out (no session, UserLoggedIn row or program of it left). One line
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
