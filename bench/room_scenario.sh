#!/usr/bin/env bash
# The room scenario's timeline (seconds per step of scripts/room-scenario.sh)
# against a running room unit, with the bare QXmpp login to the same server
# in the same run beside the login step.
#
#   TESSALO_VAR=<the unit's folder> bench/room_scenario.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/room-scenario.sh" | sed -n '/timeline/,$p'
