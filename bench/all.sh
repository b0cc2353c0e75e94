#!/usr/bin/env bash
# Every bench of bench/ once in the quick mode (TESSALO_BENCH_QUICK=1, see
# bench/quick.sh), one after the other, in a network namespace of its own with
# servers of its own (tests/support/own_netns.sh), so that the fixed ports
# the benches bind are theirs alone. The benches that measure a running room
# unit (UNIT_BENCHES) run last, against scripts/room-unit.sh started there.
# A bench fails when it exits non-zero, does not end within its bound, or
# prints no figure (a number with a decimal point or with its unit); the run
# fails when one bench failed, and ends with a table of each bench's result
# and time.
#
#   bench/all.sh [build-dir]
#
# TESSALO_BENCH_BOUND: the bound of each bench in seconds (default 1200).
# Each bench's output is kept in $TESSALO_BENCH_LOGS (default
# <build-dir>/bench-logs).
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=$(cd "${1:-${TESSALO_BUILD:-$ROOT/build}}" && pwd)
export TESSALO_BUILD=$BUILD

if [[ -z ${TESSALO_BENCH_ALL_INSIDE:-} ]]; then
  export TESSALO_BENCH_ALL_INSIDE=1
  exec bash "$ROOT/tests/support/own_netns.sh" bench-all "$ROOT/bench/all.sh" "$BUILD"
fi

export TESSALO_BENCH_QUICK=1
BOUND=${TESSALO_BENCH_BOUND:-1200}
LOGS=${TESSALO_BENCH_LOGS:-$BUILD/bench-logs}
mkdir -p "$LOGS"
# The benches that measure the room unit as room-unit.sh runs it.
UNIT_BENCHES=(server_limits room_scenario)

BENCHES=() LATER=()
for f in "$ROOT"/bench/*.sh; do
  # A bench sources quick.sh; the other scripts here are sourced helpers.
  grep -qF '/quick.sh"' "$f" || continue
  name=$(basename "$f" .sh)
  [[ $name == all || $name == quick ]] && continue
  if [[ " ${UNIT_BENCHES[*]} " == *" $name "* ]]; then LATER+=("$name"); else BENCHES+=("$name"); fi
done

# A figure: a number with a decimal point, or one with its unit.
FIGURE='[0-9]\.[0-9]|[0-9] ?(%|ns|us|ms|s|KiB|MiB|GiB|kB|MB|GB|/s)([^A-Za-z]|$)'
declare -A RESULT=() TIME=()
FAILED=0
run_bench() { # <name>
  local name=$1 log=$LOGS/$1.log rc=0 start=$SECONDS
  echo "== bench/$name.sh (quick mode, at most $BOUND s)"
  # (Each bench takes the build folder from TESSALO_BUILD; their arguments
  # differ.)
  timeout -k 30 "$BOUND" bash "$ROOT/bench/$name.sh" </dev/null >"$log" 2>&1 || rc=$?
  TIME[$name]=$((SECONDS - start))
  sed 's/^/    /' "$log"
  if ((rc == 124 || rc == 137)); then
    RESULT[$name]="FAILED: did not end within $BOUND s"
  elif ((rc != 0)); then
    RESULT[$name]="FAILED: exit status $rc"
  elif ! grep -qE "$FIGURE" "$log"; then
    RESULT[$name]="FAILED: printed no figure"
  else
    RESULT[$name]=ok
  fi
  [[ ${RESULT[$name]} == ok ]] || FAILED=1
  echo "-- bench/$name.sh: ${RESULT[$name]} (${TIME[$name]} s)"
}

for name in "${BENCHES[@]}"; do run_bench "$name"; done

if ((${#LATER[@]})); then
  echo "== the room unit for ${LATER[*]} (scripts/room-unit.sh)"
  UNIT_OUT=$LOGS/room-unit.log
  env --default-signal=INT TESSALO_READY_LIMIT=600 "$ROOT/scripts/room-unit.sh" --no-setup >"$UNIT_OUT" 2>&1 &
  UNIT=$!
  stop_unit() {
    [[ -n ${UNIT:-} ]] || return 0
    kill -TERM "$UNIT" 2>/dev/null || true
    local deadline=$((SECONDS + 120))
    while kill -0 "$UNIT" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.5; done
    kill -KILL "$UNIT" 2>/dev/null || true
    UNIT=""
  }
  trap stop_unit EXIT
  deadline=$((SECONDS + 900)) up=0
  while ((SECONDS < deadline)); do
    grep -qF "Room unit running." "$UNIT_OUT" && { up=1; break; }
    kill -0 "$UNIT" 2>/dev/null || break
    sleep 0.5
  done
  if ((up)); then
    for name in "${LATER[@]}"; do run_bench "$name"; done
  else
    sed 's/^/    /' "$UNIT_OUT" | tail -n 40
    for name in "${LATER[@]}"; do
      RESULT[$name]="FAILED: the room unit was not running within 900 s (waiting for \"Room unit running.\", output above)"
      TIME[$name]=0
    done
    FAILED=1
  fi
  stop_unit
fi

echo "== benches (quick mode)"
for name in "${BENCHES[@]}" "${LATER[@]}"; do
  printf '  %-20s %5s s  %s\n' "$name" "${TIME[$name]}" "${RESULT[$name]}"
done
exit "$FAILED"
