# Helpers of the tests that run scripts/room-unit.sh in the namespace of
# tests/services/nslib.sh (sourced after it; BUILD names the build folder):
# start it, read its output, find its programs. Sets OUT and UNIT.
OUT=$WORK/unit.out
UNIT=""

start_unit() { # [build folder, default $BUILD]
  : >"$OUT"
  # SIGINT back to its default, so the script can trap a Ctrl-C (a background
  # job of this script would inherit it ignored).
  ip netns exec "$NS" env --default-signal=INT -u DISPLAY TESSALO_VAR="$VAR" TESSALO_BUILD="${1:-$BUILD}" \
    TESSALO_READY_LIMIT=400 "$ROOT/scripts/room-unit.sh" --no-setup >"$OUT" 2>&1 &
  UNIT=$!
}
show_out() { sed 's/^/    /' "$OUT"; }
wait_out() { # <fixed text> <seconds>: until the room unit's output has it
  local deadline=$((SECONDS + $2))
  until grep -qF -- "$1" "$OUT"; do
    kill -0 "$UNIT" 2>/dev/null || { show_out; fail "room-unit.sh ended before \"$1\""; }
    (( SECONDS < deadline )) || { show_out; fail "no \"$1\" within $2s"; }
    sleep 0.5
  done
}
pid_of() { # <program>: its pid in the namespace
  local pid
  for pid in $(ip netns pids "$NS"); do
    [[ $(cat "/proc/$pid/comm" 2>/dev/null) == "$1" ]] && { echo "$pid"; return; }
  done
}
