#!/bin/bash
# Start-up figures of NUVPlayer's stream player, beside ffplay and cvlc
# opening the same sources in the same run:
#  - a file play (Play record Operation 14, ftp:// relay address on 9954):
#    time to the first position text and to the first picture on the screen;
#  - a presentation stream (Operation 13, rtsp://127.0.0.1:5544/...):
#    time to the first picture on the screen;
#  - resident memory of NUVPlayer while each plays.
# What each figure includes:
#  - NUVPlayer: the clock starts when the Play record is sent to the running
#    program and stops when the middle of the screen first shows a picture
#    (the same 32x32 patch, grabbed from the X server, for every player).
#  - ffplay and cvlc: the clock starts when the process is started, so it
#    includes the process start (about 0.1-0.3 s here), and stops at the same
#    first picture on the same patch; both play full screen, on the same
#    source (the file through the same FTP server). They run before NUVPlayer
#    starts, on an empty (black) screen.
#  - RTSP: ffmpeg decoding its first picture of the stream (no window), from
#    process start.
# Uses its own Xvfb, FTP server (pyftpdlib) and RTSP server (cvlc as nobody);
# binds 9984, 9954 and 5544: run it in a network namespace of your own
# (outside one it waits for the lock the tests take).
# Usage: bench/player_start.sh [build folder]   (default: build)
set -u
SRC=$(cd "$(dirname "$0")/.." && pwd)
. "$SRC/bench/ports.sh"
for port in 9984 9954 5544; do bench_hold_port $port; done
BUILD=$(cd "${1:-${TESSALO_BUILD:-$SRC/build}}" && pwd)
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
FTP_URL=ftp://127.0.0.1:9954/clip.mp4
RTSP_URL=rtsp://127.0.0.1:5544/bench.sdp

echo "Reference players (clock from process start to the first picture in the middle of the screen):"
FTP_URL=$FTP_URL /usr/bin/python3 - <<'PY'
import os, signal, subprocess, time
def picture():
    out = subprocess.run(["ffmpeg", "-loglevel", "quiet", "-f", "x11grab", "-video_size", "32x32", "-i",
                          os.environ["DISPLAY"] + "+944,524", "-frames:v", "1", "-f", "rawvideo",
                          "-pix_fmt", "gray", "-"], capture_output=True).stdout
    return len(out) > 0 and max(out) > 40
url = os.environ["FTP_URL"]
refs = [
    ("ffplay ftp", ["env", "SDL_AUDIODRIVER=dummy", "ffplay", "-loglevel", "error", "-fs", "-an", url]),
    ("cvlc ftp (5 s caching)", ["runuser", "-u", "nobody", "--", "env", "DISPLAY=" + os.environ["DISPLAY"], "cvlc", "-q",
                                "--fullscreen", "--ftp-caching=5000", "--aout=dummy", url]),
]
for label, cmd in refs:
    t0 = time.time()
    # A session of its own: the player and what runuser starts end together.
    p = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    took = None
    while time.time() - t0 < 30 and p.poll() is None:
        if picture():
            took = time.time() - t0
            break
        time.sleep(0.02)
    os.killpg(p.pid, signal.SIGKILL); p.wait()
    print("  %-24s: %s" % (label, "%.2f s" % took if took else "no picture in 30 s"))
    time.sleep(1)
PY
t0=$(date +%s.%N)
timeout 40 ffmpeg -loglevel error -i "$RTSP_URL" -frames:v 1 -f null - >/dev/null 2>&1 && \
  printf '  %-24s: %.2f s\n' "ffmpeg rtsp first frame" "$(echo "$(date +%s.%N) - $t0" | bc)" || \
  echo "  ffmpeg rtsp first frame : failed"
echo "  cvlc rtsp               : not possible here (libvlc is built without RTSP access)"

TESSALO_HOME="$W/home" QT_QPA_PLATFORM=xcb "$BUILD/bin/NUVPlayer" >/dev/null 2>&1 & NUV=$!; PIDS+=($NUV)
for _ in $(seq 100); do (exec 3<>/dev/tcp/127.0.0.1/9984) 2>/dev/null && break; sleep 0.1; done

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

