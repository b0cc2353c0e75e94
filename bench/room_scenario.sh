#!/usr/bin/env bash
# The room scenario's timeline (seconds per step of scripts/room-scenario.sh)
# against a running room unit, with the bare QXmpp login to the same server
# beside the login step and ffplay on the same presentation stream (full
# screen on an X server of its own, to the same pattern on its screen) beside
# the presentation step, both in the same run.
#
#   TESSALO_VAR=<the unit's folder> bench/room_scenario.sh [build-dir]
#
# TESSALO_VAR defaults to ./var, the folder scripts/room-unit.sh uses; the
# build folder needs tests/room_scenario.
set -euo pipefail
. "$(dirname "$0")/quick.sh"
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export TESSALO_VAR=${TESSALO_VAR:-$root/var}
TESSALO_BUILD=${1:-${TESSALO_BUILD:-$root/build}} "$root/scripts/room-scenario.sh" | sed -n '/timeline/,$p'
