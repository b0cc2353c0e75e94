#!/usr/bin/env bash
# The room unit: installs and builds, starts the servers, then the unit's own
# programs with their data folder in ./var/unit, on $DISPLAY or on the
# services' X server. Ctrl-C stops everything it started.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TESSALO_BUILD:-$ROOT/build}
export TESSALO_VAR=${TESSALO_VAR:-$ROOT/var}
export TESSALO_HOME=${TESSALO_HOME:-$TESSALO_VAR/unit}

pids=()
stop_all() {
  trap - INT TERM EXIT
  echo "room-unit: stopping" >&2
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  "$ROOT/scripts/services.sh" down || true
}
trap stop_all INT TERM EXIT

"$ROOT/scripts/setup.sh"
# A failing up stops what it started itself; the trap above covers a Ctrl-C
# that comes after it.
"$ROOT/scripts/services.sh" up

if [[ -z ${DISPLAY:-} ]]; then
  DISPLAY=$(cat "$TESSALO_VAR/services/xvfb/display")
  export DISPLAY
fi
mkdir -p "$TESSALO_HOME/config" "$TESSALO_HOME/Tessalolog"

# The unit's programs, in the order the unit starts them. Each entry is a
# program of build/bin that runs as a service of the unit.
PROGRAMS=(NUVApiServer NUVPlayer NUVMouseServer NUVViewer Tessalo)


for prog in "${PROGRAMS[@]}"; do
  "$BUILD/bin/$prog" >"$TESSALO_HOME/Tessalolog/$prog.out" 2>&1 &
  pids+=($!)
  echo "room-unit: started $prog (pid $!)" >&2
done

cat <<TXT
Room unit running.
  data folder   $TESSALO_HOME (settings in config/unit.ini)
  X display     $DISPLAY
  XMPP          127.0.0.1:5222, domain 127.0.0.1
  database      ksb on 127.0.0.1:3306
  directory     ldap://127.0.0.1:3890, dc=ksb,dc=test
Press Ctrl-C to stop.
TXT
if ((${#pids[@]})); then wait; else while true; do sleep 3600; done; fi
