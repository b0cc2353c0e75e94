#!/usr/bin/env bash
# Resident memory of the room unit's NUVViewer across presentations: each
# presentation connects to port 9990 from the unit itself, sends the
# presentation header and a full-screen H.264 MPEG-TS stream (as
# NUVPresentationServer sends the presenter's screen: 1920x1080, 15 pictures
# a second), stays until the viewer shows its picture, and closes. Printed:
# the viewer's memory before the first presentation, while each shows (the
# largest), after the first, the fifth and every tenth has ended, after the
# last, and what it keeps per presentation from the fifth on (flat: nothing;
# the first presentations load libvlc's decoder and output once).
#
#   ip netns exec NAME bench/viewer_memory.sh [build-dir] [presentations]   (default 30)
#
# The viewer runs on an X server of its own (Xvfb, 1920x1080) with a scratch
# data folder; ports 9990 and 9991 are fixed: run it in a network namespace
# of your own (outside one it waits for the lock the tests take). Every wait
# has a bound and says what it waited for; a step that fails ends the run
# non-zero.
set -euo pipefail
. "$(dirname "$0")/quick.sh"

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BUILD=${1:-${TESSALO_BUILD:-$ROOT/build}}
COUNT=${2:-$(bench_pick 30 6)}
BIN=$BUILD/bin/NUVViewer
[[ -x $BIN ]] || { echo "no $BIN: build the NUVViewer target first" >&2; exit 1; }
command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 1; }
command -v ffmpeg >/dev/null || { echo "ffmpeg is not installed" >&2; exit 1; }
((COUNT >= 6)) || { echo "at least 6 presentations" >&2; exit 1; }
PY=/usr/bin/python3
[[ -x $PY ]] || PY=python3

WORK=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
VIEWER_PID= XVFB_PID=
cleanup() {
  for p in $VIEWER_PID $XVFB_PID; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p "$WORK/home/config" "$WORK/runtime"
chmod 700 "$WORK/runtime"
# The presentations come from the unit's own presentation server, which opens
# each with the unit key: a key of the run's own, in its scratch unit.ini.
UNIT_KEY=$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')
( umask 077; printf '[accounts]\nunit_key=%s\n' "$UNIT_KEY" >"$WORK/home/config/unit.ini" )
export UNIT_KEY

. "$ROOT/bench/ports.sh"
bench_hold_port 9990
bench_hold_port 9991

# Four seconds of a moving full-screen picture, encoded as the presentation
# server encodes the screen.
ffmpeg -loglevel error -y -f lavfi -i testsrc=size=1920x1080:rate=15:duration=4 -vf format=yuv420p \
  -c:v libx264 -preset ultrafast -tune zerolatency -g 30 -f mpegts "$WORK/screen.ts" \
  || { echo "ffmpeg could not make the presentation stream" >&2; exit 1; }

Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset 5>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do grep -q '^[0-9][0-9]*$' "$WORK/display" 2>/dev/null && break; sleep 0.1; done
grep -q '^[0-9][0-9]*$' "$WORK/display" || { echo "Xvfb did not give its display within 10 s" >&2; cat "$WORK/xvfb.log" >&2; exit 1; }

DISPLAY=:$(cat "$WORK/display") TESSALO_HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/runtime \
  "$BIN" >"$WORK/viewer.out" 2>"$WORK/viewer.err" &
VIEWER_PID=$!

rc=0
BENCH_DIR=$(dirname "$0") "$PY" - "$VIEWER_PID" "$COUNT" "$WORK/viewer.out" "$WORK/screen.ts" <<'PYEOF' || rc=$?
import os, sys
sys.path.insert(0, os.environ['BENCH_DIR'])
import benchlib
import socket, time

pid, count, out_path, stream_path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
stream = open(stream_path, "rb").read()


def output():
    with open(out_path, errors="replace") as f:
        return f.read()


def until(what, test, limit):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if test():
            return
        if benchlib.rss_kib(pid) == 0:
            raise SystemExit("NUVViewer ended while the bench waited for %s" % what)
        time.sleep(0.05)
    raise SystemExit("no %s within %d s" % (what, limit))


until("listening viewer on 9990", lambda: "listening for presentations" in output(), 30)
benchlib.wait_quiet(pid, 1.0)
before = benchlib.rss_kib(pid)
after, showing = [], []
for n in range(count):
    user = "bench%d" % n
    s = socket.create_connection(("127.0.0.1", 9990), timeout=30)
    s.sendall(b"<UnitKey>" + os.environ["UNIT_KEY"].encode() + b"</UnitKey>\n"
              + b"TESSALO-PRESENT 1 " + user.encode() + b"\n")
    # A second of the stream at a time, about twice as fast as it plays,
    # until the viewer shows it.
    step = len(stream) // 8
    sent = 0
    end = time.monotonic() + 30
    while "showing %s from" % user not in output():
        if time.monotonic() > end:
            raise SystemExit("the viewer did not show presentation %d within 30 s" % (n + 1))
        if sent < len(stream):
            s.sendall(stream[sent:sent + step])
            sent += step
        time.sleep(0.25)
    showing.append(benchlib.rss_kib(pid))
    s.close()
    until("end of presentation %d" % (n + 1),
          lambda: "presentation of %s from 127.0.0.1 ended" % user in output(), 30)
    # It gives back what the presentation held a second after its end.
    benchlib.wait_quiet(pid, 1.5)
    after.append(benchlib.rss_kib(pid))

print("NUVViewer resident memory, %d presentations of a 1920x1080 H.264 stream:" % count)
print("  before the first: %d KiB; while one shows: at most %d KiB" % (before, max(showing)))
marks = [1, 5] + list(range(10, count + 1, 10))
if count not in marks:
    marks.append(count)
print("  after presentation " + ", ".join("%d: %d KiB" % (m, after[m - 1]) for m in marks))
kept = (after[-1] - after[4]) / (count - 5)
print("  kept per presentation from the fifth to the last: %.0f KiB (goal: flat, under 100 KiB); "
      "over its start after the last: %+d KiB" % (kept, after[-1] - before))
PYEOF
if ((rc != 0)); then
  echo "viewer_memory.sh: a step failed (above); the end of NUVViewer's output:" >&2
  tail -n 20 "$WORK/viewer.out" "$WORK/viewer.err" >&2
  exit "$rc"
fi
