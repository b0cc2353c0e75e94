#!/usr/bin/env bash
# The room unit: installs what is missing, builds the programs it starts,
# starts the servers, provisions the data folder on its first start, then
# starts the unit's own programs (data folder ./var/unit, on $DISPLAY or on the
# services' X server), waits until each one is ready, and keeps them running:
# a program that exits is reported with the end of its output and started
# again. Ctrl-C (or SIGTERM) stops everything it started.
#
#   scripts/room-unit.sh [--no-setup]     --no-setup: use build/bin as it is
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${TESSALO_BUILD:-$ROOT/build}
export TESSALO_VAR=${TESSALO_VAR:-$ROOT/var}
export TESSALO_HOME=${TESSALO_HOME:-$TESSALO_VAR/unit}
SETUP=1
[[ ${1:-} == --no-setup ]] && SETUP=0

say() { printf 'room-unit: %s\n' "$*"; }

# The unit's programs, in the order the unit starts them, and what each one
# shows when it is ready: ports it listens on, or (the unit's own client) its
# XMPP login.
# PairFileServer serves the pair folder the client writes (both take it
# from unit.ini relative to the same working folder) and CallBridge the call
# panel, each on the unit's address of config/ipadd.txt.
PROGRAMS=(NUVApiServer NUVPlayer NUVMouseServer NUVViewer PairFileServer CallBridge Tessalo)
declare -A READY=([NUVApiServer]="port 9982" [NUVPlayer]="port 9984" [NUVMouseServer]="port 9989"
                  [NUVViewer]="port 9990 9991" [PairFileServer]="port 9980" [CallBridge]="port 9979"
                  [Tessalo]="login tessaloadmin")
READY_LIMIT=${TESSALO_READY_LIMIT:-180}   # seconds; generous for a busy machine
# Each program's output file is begun anew at that size (at a line end), the
# files before kept as .out.1 ... .out.<keep>.
OUT_MAX_BYTES=${TESSALO_OUT_MAX_BYTES:-1048576}
OUT_KEEP=${TESSALO_OUT_KEEP:-5}
QUICK_RUN=30          # a program that ends within this many seconds failed quickly
MAX_QUICK=5           # quick failures in a row before it is given up

# Every program started here carries this mark in its environment, and so
# does every process they start: after a stop nothing with it may be left.
export_mark="TESSALO_ROOM_UNIT=$TESSALO_HOME:$$"
LOGDIR=$TESSALO_HOME/Tessalolog
# Each unit has a runtime folder of its own (Qt warns without one, and units
# side by side would share the system temporary folder's).
export XDG_RUNTIME_DIR=$TESSALO_HOME/.runtime
# The programs' debug lines stay out of their .out files (their own log files
# keep what they trace); QT_LOGGING_RULES='*.debug=true' brings them back.
export QT_LOGGING_RULES=${QT_LOGGING_RULES:-*.debug=false}
declare -A PID STARTED_AT QUICK NEXT_START WAITING GIVEN_UP WRITER
services_started=0

# output_writer <program>: its output file's writer (scripts/output_rotate.py:
# the run before goes to .out.1, and the file is begun anew when it reaches
# OUT_MAX_BYTES while the program runs), on the descriptor OUTFD.
OUTFD=""
output_writer() {
  exec {OUTFD}> >(exec /usr/bin/python3 "$ROOT/scripts/output_rotate.py" "$LOGDIR/$1.out" "$OUT_MAX_BYTES" "$OUT_KEEP" \
                    {LOCKFD}>&-)
  WRITER[$1]=$!
}
# written <program>: waits (bounded) until its writer has written all the
# program printed: it ends once the program and what it started are gone.
written() {
  local pid=${WRITER[$1]:-} deadline=$((SECONDS + 5))
  [[ -n $pid ]] || return 0
  while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
}

leftovers() {
  # One grep over every process (a fork per process is slow on a busy machine).
  local f pid
  for f in $(grep -laxzF "$export_mark" /proc/[0-9]*/environ 2>/dev/null); do
    pid=${f#/proc/}; pid=${pid%/environ}
    [[ $pid == "$$" || $pid == "$BASHPID" ]] || echo "$pid"
  done
  return 0
}

stop_all() {
  local rc=$?
  trap - INT TERM EXIT
  say "stopping"
  local i p pid deadline
  for ((i = ${#PROGRAMS[@]} - 1; i >= 0; i--)); do
    p=${PROGRAMS[i]}
    pid=${PID[$p]:-}
    [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null || continue
    kill "$pid" 2>/dev/null || true
    deadline=$((SECONDS + 10))
    while kill -0 "$pid" 2>/dev/null && ((SECONDS < deadline)); do sleep 0.1; done
    if kill -0 "$pid" 2>/dev/null; then
      say "$p did not end within 10s, killing it"
      kill -9 "$pid" 2>/dev/null || true
    fi
    wait "$pid" 2>/dev/null || true
    say "stopped $p"
  done
  # What the programs started and left behind (a child that outlived its
  # parent) is ended here by its pid.
  local rest; rest=$(leftovers)
  if [[ -n $rest ]]; then
    for pid in $rest; do
      say "left behind: pid $pid ($(cat "/proc/$pid/comm" 2>/dev/null)), ending it"
      kill "$pid" 2>/dev/null || true
    done
    sleep 1
    for pid in $rest; do kill -9 "$pid" 2>/dev/null || true; done
  fi
  # The output writers end with the last of what the programs printed.
  for p in "${PROGRAMS[@]}"; do
    written "$p"
    pid=${WRITER[$p]:-}
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
      say "the output writer of $p did not end, ending it"
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
  if ((services_started)); then "$ROOT/scripts/services.sh" down || true; fi
  rest=$(leftovers)
  if [[ -z $rest ]]; then say "nothing of the room unit is left running"
  else say "error: still running: $rest"; fi
  exit "$rc"
}
trap stop_all EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() { say "error: $*"; exit 1; }

# One room unit per data folder: a second start would find the first one's
# ports taken, take them for its own programs' readiness and rotate the
# first one's output files. The lock is held until this script ends; the
# programs and servers do not inherit it.
mkdir -p "$TESSALO_HOME"
LOCKFILE=$TESSALO_HOME/.room-unit.lock
exec {LOCKFD}<>"$LOCKFILE"
if ! flock -n "$LOCKFD"; then
  other=$(cat "$LOCKFILE" 2>/dev/null || true)
  trap - EXIT
  say "error: a room unit already runs on $TESSALO_HOME${other:+ (room-unit.sh pid $other)}: stop it (Ctrl-C) before starting another"
  exit 1
fi
echo "$$" >"$LOCKFILE"

# ---------------------------------------------------------------- setup
if ((SETUP)); then
  say "step: install and build"
  # The CMake target room_unit: these programs and the outside programs
  # they start.
  "$ROOT/scripts/setup.sh" room_unit || fail "install and build failed (output above)"
fi
for p in "${PROGRAMS[@]}"; do
  [[ -x $BUILD/bin/$p ]] || fail "$BUILD/bin/$p is missing (run without --no-setup to build it)"
done

# ---------------------------------------------------------------- servers
say "step: servers"
# (Read whole first: grep -q on the pipe could stop it early and fail the test.)
status=$("$ROOT/scripts/services.sh" status {LOCKFD}>&-)
[[ $status == *"ejabberd: running"* ]] || services_started=1
# A failing up stops what it started itself and says which step failed.
"$ROOT/scripts/services.sh" up {LOCKFD}>&- || { services_started=0; fail "the servers did not start (output above)"; }

# The programs find their servers and secrets there; without it each would
# try the shipped defaults and fail on its own.
[[ -s $TESSALO_HOME/config/unit.ini ]] \
  || fail "no $TESSALO_HOME/config/unit.ini (services.sh writes the servers' one into $TESSALO_VAR/unit/config: leave TESSALO_HOME unset, or put a unit.ini for these servers there)"

# A port that is taken already would make a program that cannot listen look
# ready: another room unit or program holds it.
for p in "${PROGRAMS[@]}"; do
  [[ ${READY[$p]} == port* ]] || continue
  for port in ${READY[$p]#port }; do
    [[ -z $(ss -Hltn "sport = :$port" 2>/dev/null) ]] \
      || fail "port $port, which $p serves, is in use already (another room unit or program runs here: ss -ltnp \"sport = :$port\")"
  done
done

if [[ -z ${DISPLAY:-} ]]; then
  DISPLAY=$(cat "$TESSALO_VAR/services/xvfb/display")
  export DISPLAY
fi

# ---------------------------------------------------------------- first start
# A new data folder gets what a working room needs: the unit's address (the
# address the servers serve), a room name shown in white, the room code on
# (shown, renewed every 30 minutes) and the date. Done once: a file the user
# has written, changed or removed since is left as it is.
CONF=$TESSALO_HOME/config
# The unit's address: config/ipadd.txt as the user wrote it (services.sh has
# checked it and serves the XMPP domain of that name), 127.0.0.1 without it.
XMPP_HOST=127.0.0.1
[[ -s $CONF/ipadd.txt ]] && XMPP_HOST=$(head -n1 "$CONF/ipadd.txt" | sed -e 's/\r$//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//')
mkdir -p "$CONF" "$LOGDIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
if [[ ! -e $CONF/.provisioned ]]; then
  say "step: first start, writing the room's settings to $CONF"
  provide() { # file content
    if [[ ! -e $CONF/$1 ]]; then printf '%s' "$2" >"$CONF/$1"; say "  $1: ${3:-$2}"; fi
  }
  provide ipadd.txt "$XMPP_HOST"$'\n' "the unit's address, $XMPP_HOST"
  provide roomnamevalueshow.txt "Meeting room"$'\n' "the room name, \"Meeting room\""
  provide roomname.txt "255,255,255"$'\n' "room name shown (white)"
  provide roomcode.txt "255,255,255"$'\n' "room code on (white)"
  provide roomcodeshow.txt "" "room code shown with the room name"
  provide refreshtime.txt "30" "room code renewed every 30 minutes"
  provide strDateTime.txt "255,255,255"$'\n' "date shown (white)"
  # The unit's own feature buttons: without the file its client leaves two
  # empty places after Cloud (the built-in list keeps the system buttons on
  # a row of their own); here the chat and file panels take them.
  provide fileGatewayFeatues.txt "B3#B2#B6#B21#B22#B23"$'\n' "the unit's own feature buttons: Cloud, Chat, File Transfer, ShutDown, Reboot, Settings"
  # The share folder receives the participants' files and the whiteboard's
  # saves; it lives in the data folder unless the user named another one.
  provide ShareDirPath.txt "$TESSALO_HOME/TessaloData"$'\n' "share folder $TESSALO_HOME/TessaloData"
  share=$(head -n1 "$CONF/ShareDirPath.txt")
  [[ -z $share || -d $share ]] || { mkdir -p "$share" && say "  made the share folder $share"; }
  # The unit's client plays each presenter's sound with the receiver of the
  # port it gives them, VideoPlayer/<port>.exe (ports 7001, 7003 ... 7023).
  mkdir -p "$TESSALO_HOME/VideoPlayer"
  for port in $(seq 7001 2 7023); do
    [[ -e $TESSALO_HOME/VideoPlayer/$port.exe ]] || ln -s "$BUILD/bin/audiorecv" "$TESSALO_HOME/VideoPlayer/$port.exe"
  done
  say "  VideoPlayer/7001.exe ... 7023.exe: the audio receiver of each port"
  # The settings program, which the unit's client starts from the data
  # folder (its Settings button and settings login).
  if [[ ! -e $TESSALO_HOME/TessaloSettings ]]; then
    ln -s "$BUILD/bin/TessaloSettings" "$TESSALO_HOME/TessaloSettings"; say "  TessaloSettings: the settings program"
  fi
  # The scripts the programs run from the data folder: the display switch
  # in config/, the on-screen keyboard check beside it.
  for f in config/SetDisplayConf.sh config/UnSetDisplayConf.sh CheckKeyboard.sh; do
    if [[ ! -e $TESSALO_HOME/$f && -f $BUILD/bin/${f#config/} ]]; then
      cp "$BUILD/bin/${f#config/}" "$TESSALO_HOME/$f"; say "  $f"
    fi
  done
  date -u +%FT%TZ >"$CONF/.provisioned"
fi
[[ -s $CONF/ipadd.txt ]] || say "warning: $CONF/ipadd.txt is missing or empty: the unit's client will not log in"

# ---------------------------------------------------------------- programs
# Ready when it listens on its ports, or (the client) has an XMPP session.
is_ready() {
  local kind rest
  read -r kind rest <<<"${READY[$1]}"
  case $kind in
    port)
      local port
      for port in $rest; do
        [[ -n $(ss -Hltn "sport = :$port" 2>/dev/null) ]] || return 1
      done ;;
    login) "$ROOT/scripts/services.sh" online "$rest" 2>/dev/null ;;
  esac
}

launch() {
  local p=$1
  output_writer "$p"
  env "$export_mark" "$BUILD/bin/$p" >&"$OUTFD" 2>&1 {LOCKFD}>&- {OUTFD}>&- </dev/null &
  PID[$p]=$!
  exec {OUTFD}>&-
  STARTED_AT[$p]=$SECONDS
  WAITING[$p]=1
}

tail_of() {
  say "  last lines of $LOGDIR/$1.out:"
  tail -n "${2:-15}" "$LOGDIR/$1.out" 2>/dev/null | sed 's/^/    | /'
}

ENDED=""
reap() { # pid: waits for it (it has ended) and sets ENDED to how it ended
  local rc=0
  wait "$1" 2>/dev/null || rc=$?
  if ((rc > 128)); then ENDED="killed by signal $((rc - 128))"; else ENDED="exit status $rc"; fi
}

for p in "${PROGRAMS[@]}"; do
  say "step: $p (waiting for ${READY[$p]})"
  launch "$p"
  deadline=$((SECONDS + READY_LIMIT))
  until is_ready "$p"; do
    if ! kill -0 "${PID[$p]}" 2>/dev/null; then
      reap "${PID[$p]}"
      written "$p"
      tail_of "$p"
      fail "$p ended while starting ($ENDED)"
    fi
    if ((SECONDS >= deadline)); then
      tail_of "$p"
      fail "$p was not ready within ${READY_LIMIT}s (${READY[$p]})"
    fi
    sleep 0.5
  done
  WAITING[$p]=0
  say "$p ready (pid ${PID[$p]})"
done

cat <<TXT
Room unit running.
  data folder   $TESSALO_HOME (settings in config/unit.ini and config/*.txt)
  X display     $DISPLAY
  XMPP          $XMPP_HOST:5222, domain $XMPP_HOST
  database      ksb on 127.0.0.1:3306
  directory     ldap://127.0.0.1:3890, dc=ksb,dc=test
  settings      login "su", first password in $TESSALO_VAR/services/settings.secret
  accounts      the fixed XMPP accounts' passwords in config/unit.ini [accounts], made as
                $TESSALO_VAR/services/admin.secret, service.secret and master.secret
  output        $LOGDIR/<program>.out
Press Ctrl-C to stop.
TXT

# ---------------------------------------------------------------- supervision
# A program that ends is reported at once and started again after a pause
# that grows with each quick failure (1, 2, 4, 8 s); after MAX_QUICK quick
# failures in a row it is given up, with a message, and the rest keep running.
while true; do
  for p in "${PROGRAMS[@]}"; do
    [[ -n ${GIVEN_UP[$p]:-} ]] && continue
    pid=${PID[$p]:-}
    if [[ -n $pid ]] && ! kill -0 "$pid" 2>/dev/null; then
      reap "$pid"
      ran=$((SECONDS - STARTED_AT[$p]))
      say "$p ended ($ENDED) after ${ran}s"
      written "$p"
      tail_of "$p" 10
      PID[$p]=""
      if ((ran < QUICK_RUN)); then QUICK[$p]=$((${QUICK[$p]:-0} + 1)); else QUICK[$p]=0; fi
      if ((QUICK[$p] >= MAX_QUICK)); then
        GIVEN_UP[$p]=1
        say "error: $p ended ${QUICK[$p]} times within ${QUICK_RUN}s of its start; not starting it again (see $LOGDIR/$p.out)"
        continue
      fi
      pause=$((1 << (QUICK[$p] > 0 ? QUICK[$p] - 1 : 0)))
      NEXT_START[$p]=$((SECONDS + pause))
      say "starting $p again in ${pause}s"
    fi
    if [[ -z ${PID[$p]:-} && -n ${NEXT_START[$p]:-} ]] && ((SECONDS >= NEXT_START[$p])); then
      NEXT_START[$p]=""
      launch "$p"
      say "started $p again (pid ${PID[$p]})"
    fi
    if [[ -n ${PID[$p]:-} && ${WAITING[$p]:-0} == 1 ]] && is_ready "$p"; then
      WAITING[$p]=0
      say "$p is back (pid ${PID[$p]}, ${READY[$p]})"
    fi
  done
  sleep 1
done
