#!/usr/bin/env bash
# Every bench of bench/ once in the quick mode (TESSALO_BENCH_QUICK=1, see
# bench/quick.sh), each in a network namespace of its own with servers of
# its own (tests/support/own_netns.sh), so that the fixed ports the benches
# bind are theirs alone and TESSALO_BENCH_JOBS of them (default 4) run side
# by side: in the quick mode no goal is checked, so their figures may share
# the machine. The benches that measure a running room unit (UNIT_BENCHES)
# run one after the other in a namespace of their own against
# scripts/room-unit.sh started there.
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
# Runs one bench (in the namespace the caller is in) and leaves its result in
# $LOGS/<name>.result and its seconds in $LOGS/<name>.time.
run_bench() { # <name>
  local name=$1 log=$LOGS/$1.log rc=0 start=$SECONDS result
  # (Each bench takes the build folder from TESSALO_BUILD; their arguments
  # differ.)
  timeout -k 30 "$BOUND" bash "$ROOT/bench/$name.sh" </dev/null >"$log" 2>&1 || rc=$?
  if ((rc == 124 || rc == 137)); then
    result="FAILED: did not end within $BOUND s"
  elif ((rc != 0)); then
    result="FAILED: exit status $rc"
  elif ! grep -qE "$FIGURE" "$log"; then
    result="FAILED: printed no figure"
  else
    result=ok
  fi
  echo "$result" >"$LOGS/$name.result"
  echo $((SECONDS - start)) >"$LOGS/$name.time"
}
# Prints what a bench wrote and its result, and takes the result in.
report_bench() { # <name>
  local name=$1
  RESULT[$name]=$(cat "$LOGS/$name.result" 2>/dev/null || echo "FAILED: gave no result (see $LOGS/$name.log)")
  TIME[$name]=$(cat "$LOGS/$name.time" 2>/dev/null || echo 0)
  echo "== bench/$name.sh (quick mode, at most $BOUND s)"
  sed 's/^/    /' "$LOGS/$name.log" 2>/dev/null || true
  echo "-- bench/$name.sh: ${RESULT[$name]} (${TIME[$name]} s)"
  [[ ${RESULT[$name]} == ok ]] || FAILED=1
}

# The benches of the room unit: scripts/room-unit.sh started here, then each
# of them against it, one after the other.
unit_benches() { # <name...>
  local UNIT_OUT=$LOGS/room-unit.log deadline up=0 name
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
  deadline=$((SECONDS + 900))
  while ((SECONDS < deadline)); do
    grep -qF "Room unit running." "$UNIT_OUT" && { up=1; break; }
    kill -0 "$UNIT" 2>/dev/null || break
    sleep 0.5
  done
  for name in "$@"; do
    if ((up)); then
      run_bench "$name"
    else
      { echo "the room unit was not running within 900 s (waited for \"Room unit running.\"); its output:"
        tail -n 40 "$UNIT_OUT"; } >"$LOGS/$name.log"
      echo "FAILED: the room unit did not come up" >"$LOGS/$name.result"
      echo 0 >"$LOGS/$name.time"
    fi
  done
  stop_unit
}

# Inside a namespace of its own: one bench, or the room unit's benches.
if [[ -n ${TESSALO_BENCH_ALL_RUN:-} ]]; then
  # shellcheck disable=SC2086 # a list of names
  if [[ $TESSALO_BENCH_ALL_RUN == unit:* ]]; then unit_benches ${TESSALO_BENCH_ALL_RUN#unit:}; else run_bench "$TESSALO_BENCH_ALL_RUN"; fi
  exit 0
fi

JOBS=${TESSALO_BENCH_JOBS:-4}
rm -f "$LOGS"/*.result "$LOGS"/*.time
in_own_netns() { # <ns name> <what to run>
  TESSALO_BENCH_ALL_RUN=$2 bash "$ROOT/tests/support/own_netns.sh" "bench-$1" "$ROOT/bench/all.sh" "$BUILD" \
    >"$LOGS/$1.netns.log" 2>&1 || true
}
echo "== ${#BENCHES[@]} benches, $JOBS at a time, and ${LATER[*]:-none} against a room unit"
running=0
if ((${#LATER[@]})); then in_own_netns unit "unit:${LATER[*]}" & running=$((running + 1)); fi
for name in "${BENCHES[@]}"; do
  while ((running >= JOBS)); do wait -n || true; running=$((running - 1)); done
  in_own_netns "$name" "$name" &
  running=$((running + 1))
done
wait || true

for name in "${BENCHES[@]}" "${LATER[@]}"; do
  if [[ ! -f $LOGS/$name.result ]]; then
    # Its namespace failed (the servers did not come up): say what it said.
    ns=$name
    [[ " ${LATER[*]} " == *" $name "* ]] && ns=unit
    { echo "its namespace's output:"; tail -n 20 "$LOGS/$ns.netns.log"; } >>"$LOGS/$name.log" 2>/dev/null || true
  fi
  report_bench "$name"
done

echo "== benches (quick mode)"
for name in "${BENCHES[@]}" "${LATER[@]}"; do
  printf '  %-20s %5s s  %s\n' "$name" "${TIME[$name]}" "${RESULT[$name]}"
done
exit "$FAILED"
