#!/bin/bash
# Start-up figures of NUVPlayer's stream player, beside ffplay and cvlc
# opening the same sources in the same run:
#  - a file play (Play record Operation 14, ftp:// relay address on 9954):
#    time to the first position text and to the first picture on the screen;
#  - a presentation stream (Operation 13, rtsp://127.0.0.1:5544/...):
#    time to the first picture on the screen;
#  - resident memory of NUVPlayer while each plays.
# The reference players are timed from start to exit after 1 s of play, less
# that second (for RTSP: ffmpeg to its first decoded picture). Uses its own Xvfb, FTP server (pyftpdlib) and RTSP server
# (cvlc as nobody); binds 9984, 9954 and 5544, so it takes the shared test lock.
# Usage: bench/player_start.sh [build folder]   (default: build)
set -u
if [ -z "${TESSALO_BENCH_LOCKED:-}" ]; then
  export TESSALO_BENCH_LOCKED=1
  exec flock /tmp/tessalo-ctest.lock "$0" "$@"
fi
SRC=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$SRC/build}" && pwd)
W=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
chmod 755 "$W"
PIDS=()
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done; sleep 0.3; rm -rf "$W"; }
trap cleanup EXIT

mkdir -p "$W/home/config" "$W/home/Tessalolog" "$W/media"
chmod 755 "$W/media"
echo 127.0.0.1 > "$W/home/config/streamingIpConf.txt"
ffmpeg -loglevel error -y -f lavfi -i testsrc=duration=60:size=640x480:rate=25 -f lavfi -i sine=duration=60 \
  -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -movflags +faststart "$W/media/clip.mp4" || exit 1
chmod 644 "$W/media/clip.mp4"

Xvfb -displayfd 3 -screen 0 1920x1080x24 -br -nolisten tcp -noreset 3>"$W/display" 2>/dev/null & PIDS+=($!)
for _ in $(seq 50); do [ -s "$W/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$W/display")
/usr/bin/python3 -m pyftpdlib -i 127.0.0.1 -p 9954 -d "$W/media" >/dev/null 2>&1 & PIDS+=($!)
runuser -u nobody -- cvlc -q "$W/media/clip.mp4" --loop --sout '#rtp{sdp=rtsp://127.0.0.1:5544/bench.sdp}' \
  --sout-keep >/dev/null 2>&1 & PIDS+=($!)
sleep 1.5
TESSALO_HOME="$W/home" QT_QPA_PLATFORM=xcb "$BUILD/bin/NUVPlayer" >/dev/null 2>&1 & NUV=$!; PIDS+=($NUV)
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/9984) 2>/dev/null && break; sleep 0.1; done

FTP_URL=ftp://127.0.0.1:9954/clip.mp4
RTSP_URL=rtsp://127.0.0.1:5544/bench.sdp

ref() { # label, command...
  local label=$1; shift
  local t0 t1
  t0=$(date +%s.%N)
  timeout 40 "$@" >/dev/null 2>&1
  local rc=$?
  t1=$(date +%s.%N)
  if [ $rc -eq 0 ]; then
    printf '  %-24s: %.2f s\n' "$label" "$(echo "$t1 - $t0 - 1" | bc)"
  else
    printf '  %-24s: failed (rc %s)\n' "$label" "$rc"
  fi
}
echo "Reference players (open, then 1 s of play; the second is taken off):"
ref "ffplay ftp" env SDL_AUDIODRIVER=dummy ffplay -loglevel error -autoexit -t 1 -x 320 -y 240 "$FTP_URL"
ref "cvlc ftp (5 s caching)" runuser -u nobody -- cvlc -q --play-and-exit --stop-time=1 --ftp-caching=5000 \
  --aout=dummy "$FTP_URL"
# ffplay waits on a live stream's duration here; ffmpeg decoding the first
# picture (plus the second the others are given) is the RTSP reference.
ref "ffmpeg rtsp first frame" bash -c 'sleep 1; exec ffmpeg -loglevel error -i "$0" -frames:v 1 -f null -' "$RTSP_URL"
echo "  cvlc rtsp               : not possible here (libvlc is built without RTSP access)"
# The references run first: the RTSP server then serves each client fresh.

NUV_PID=$NUV /usr/bin/python3 - <<'PY'
import os, re, socket, subprocess, time
pid = os.environ["NUV_PID"]
def rec(op, files=()):
    f = "".join("<File>%s</File>" % x for x in files)
    return ("<Play><Commands><OSType>Linux</OSType><Operation>%d</Operation><UserHandle>0</UserHandle>"
            "<UserNickName>bench</UserNickName><LocalIP>127.0.0.1</LocalIP><FileSelected>%s</FileSelected>"
            "</Commands></Play>" % (op, f)).encode()
def picture():
    # A patch in the middle of the screen (black root, -br) is no longer
    # black once video shows.
    out = subprocess.run(["ffmpeg", "-loglevel", "quiet", "-f", "x11grab", "-video_size", "32x32", "-i",
                          os.environ["DISPLAY"] + "+944,524", "-frames:v", "1", "-f", "rawvideo",
                          "-pix_fmt", "gray", "-"], capture_output=True).stdout
    return len(out) > 0 and max(out) > 40
def rss():
    for line in open("/proc/%s/status" % pid):
        if line.startswith("VmRSS"):
            return line.split(None, 1)[1].strip()
def idle(s):
    s.settimeout(5)
    s.sendall(rec(12)); time.sleep(1.5)
    s.setblocking(False)
    try: s.recv(65536)
    except OSError: pass

s = socket.create_connection(("127.0.0.1", 9984))
# File play.
t0 = time.time(); s.sendall(rec(14, ["ftp://127.0.0.1:9954/clip.mp4"])); s.settimeout(0.05)
first_pos = first_pic = None
while time.time() - t0 < 30 and (first_pos is None or first_pic is None):
    try:
        d = s.recv(4096)
        if first_pos is None and re.fullmatch(rb"[0-9.e-]+", d) and float(d) > 0:
            first_pos = time.time() - t0
    except socket.timeout:
        pass
    if first_pic is None and picture():
        first_pic = time.time() - t0
time.sleep(3)
print("NUVPlayer file play (Operation 14, %s):" % "ftp relay")
print("  to first position text : %s s" % ("%.2f" % first_pos if first_pos else "none in 30 s"))
print("  to first picture       : %s s" % ("%.2f" % first_pic if first_pic else "none in 30 s"))
print("  resident memory        : %s" % rss())
idle(s)
# Presentation stream.
s.setblocking(True)
t0 = time.time(); s.sendall(rec(13, ["bench.sdp"]))
first_pic = None
while time.time() - t0 < 30 and first_pic is None:
    if picture():
        first_pic = time.time() - t0
    else:
        time.sleep(0.05)
time.sleep(3)
print("NUVPlayer presentation stream (Operation 13, rtsp through the ffmpeg relay):")
print("  to first picture       : %s s" % ("%.2f" % first_pic if first_pic else "none in 30 s"))
print("  resident memory        : %s" % rss())
idle(s)
s.close()
PY

