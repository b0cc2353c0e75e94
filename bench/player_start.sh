#!/bin/bash
# Start-up figures of NUVPlayer's stream player beside other players opening
# the same sources in the same run, each from the request to play to the same
# first picture on the screen, at least 5 samples each (median, min-max):
#  - a file play (Play record Operation 14, ftp:// address of the FTP server
#    on 9954) beside cvlc (with NUVPlayer's caching settings) and ffplay on
#    the same address; NUVPlayer's first position text too;
#  - a presentation stream (Operation 13, rtsp://127.0.0.1:5544/...) beside
#    the same chain built bare (an ffmpeg relay of the stream to MPEG-TS into
#    a pipe, which cvlc reads with the same caching; NUVPlayer plays RTSP so,
#    as libvlc here has no RTSP access) and ffplay on the stream, with how
#    many of NUVPlayer's samples showed a picture and each one's time against
#    the chain's of the same round;
#  - resident memory of NUVPlayer before its first play, at its pictures and
#    after each stop (what it keeps from play to play), beside cvlc's at its
#    pictures (the same libvlc, started bare).
# The request to play: NUVPlayer and cvlc run before it and are asked over
# their sockets (NUVPlayer the Play record on 9984, cvlc "add" on its remote
# control interface), so the clock starts as the request is written; ffplay
# takes its source only on its command line, so its clock starts at its
# process start (which it includes, about 0.1-0.3 s here). The first picture:
# a 32x32 square of the screen, read back from the X server every 2 ms,
# turns the green of the clip (green with moving noise all over, so that any
# part of the picture is the mark). Every player fills the screen with the
# picture; without a window manager NUVPlayer's player window keeps its own
# size at the top left and shows part of its picture there, which the square
# lies in.
# The players take turns, one sample of each per round, and each is stopped
# and its picture gone before the next starts; a sample without a picture
# (none in 30 s, or the player ended) is counted apart and taken again, in
# at most twice the rounds. A sample of NUVPlayer without a picture, a
# player left short of its samples, or a step that fails (each wait has a
# bound and says what it waited for), makes the run end non-zero once its
# figures are printed.
# Uses its own Xvfb, FTP server (pyftpdlib) and RTSP server (cvlc as nobody,
# fed by a live ffmpeg encoder);
# binds 9984, 9954, 5544 and 4212: run it in a network namespace of your own
# (outside one it waits for the lock the tests take).
# Usage: bench/player_start.sh [build folder] [samples]   (default: build, 10)
set -u
. "$(dirname "$0")/quick.sh"
SRC=$(cd "$(dirname "$0")/.." && pwd)
. "$SRC/bench/ports.sh"
for port in 9984 9954 5544 4212; do bench_hold_port $port; done
BUILD=$(cd "${1:-${TESSALO_BUILD:-$SRC/build}}" && pwd)
SAMPLES=${2:-$(bench_pick 10 5)}
[ "$SAMPLES" -ge 5 ] 2>/dev/null || { echo "at least 5 samples" >&2; exit 1; }
[ -x "$BUILD/bin/NUVPlayer" ] || { echo "no $BUILD/bin/NUVPlayer: build the NUVPlayer target first" >&2; exit 1; }
W=$(mktemp -d /tmp/tessalo-bench-XXXXXX)
chmod 755 "$W"
mkdir -p "$W/home/config" "$W/home/Tessalolog" "$W/media"
chmod 755 "$W/media"
echo 127.0.0.1 > "$W/home/config/streamingIpConf.txt"
# The Play records come from the unit's own programs, which open their link
# to NUVPlayer with the unit key: a key of the run's own, in its unit.ini.
UNIT_KEY=$(od -An -N24 -tx1 /dev/urandom | tr -d ' \n')
( umask 077; printf '[accounts]\nunit_key=%s\n' "$UNIT_KEY" >"$W/home/config/unit.ini" )
export UNIT_KEY
# The clip: green with noise that changes every frame, a key frame every
# second, and a tone.
ffmpeg -loglevel error -y -f lavfi -i color=c=0x00C000:size=640x480:rate=25:duration=60 -f lavfi -i sine=duration=60 \
  -vf "noise=alls=40:allf=t" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -g 25 -c:a aac -movflags +faststart "$W/media/clip.mp4" || exit 1
# A second of black: what cvlc shows last after each of its samples (its
# video output outlives a stop and draws its last picture again whenever
# its window is uncovered).
ffmpeg -loglevel error -y -f lavfi -i color=c=black:size=640x480:rate=25:duration=1 -c:v libx264 -preset ultrafast \
  -pix_fmt yuv420p "$W/media/black.mp4" || exit 1
chmod 644 "$W/media/clip.mp4" "$W/media/black.mp4"

BENCH_DIR="$SRC/bench" W="$W" BUILD="$BUILD" SAMPLES="$SAMPLES" /usr/bin/python3 - <<'PY'
import ctypes, os, re, signal, socket, statistics, subprocess, sys, time
sys.path.insert(0, os.environ["BENCH_DIR"])
import benchlib

W, BUILD, SAMPLES = os.environ["W"], os.environ["BUILD"], int(os.environ["SAMPLES"])
FTP_URL = "ftp://127.0.0.1:9954/clip.mp4"
RTSP_URL = "rtsp://127.0.0.1:5544/bench.sdp"
CACHING = ["--ftp-caching=5000", "--network-caching=5000", "--file-caching=5000"]   # NUVPlayer's
children = []
libc = ctypes.CDLL(None)


def start(cmd, stdout=subprocess.DEVNULL, **kw):
    # A session of its own: the program and what runuser starts end
    # together; a program this script started also ends if the script dies.
    p = subprocess.Popen(cmd, stdout=stdout, stderr=subprocess.DEVNULL, start_new_session=True,
                         preexec_fn=lambda: libc.prctl(1, signal.SIGKILL), **kw)   # PR_SET_PDEATHSIG
    children.append(p)
    return p


def end(p):
    if p.poll() is None:
        try:
            os.killpg(p.pid, signal.SIGTERM)
            p.wait(5)
        except (ProcessLookupError, subprocess.TimeoutExpired):
            pass
    if p.poll() is None:
        try:
            os.killpg(p.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        p.wait()


def end_all(*_):
    for p in reversed(children):
        end(p)
    if _:
        sys.exit(1)


signal.signal(signal.SIGTERM, end_all)
signal.signal(signal.SIGINT, end_all)


def until(test, limit, step=0.05):
    end_at = time.monotonic() + limit
    while time.monotonic() < end_at:
        value = test()
        if value:
            return value
        time.sleep(step)
    return None


def connect(port):
    try:
        return socket.create_connection(("127.0.0.1", port), timeout=1)
    except OSError:
        return None


try:
    rfd, wfd = os.pipe()
    start(["Xvfb", "-displayfd", str(wfd), "-screen", "0", "1920x1080x24", "-br", "-nolisten", "tcp", "-noreset"],
          pass_fds=(wfd,))
    os.close(wfd)
    number = b""
    import select
    while not number.endswith(b"\n"):
        if not select.select([rfd], [], [], 30)[0]:
            raise SystemExit("Xvfb gave no display number within 30 s")
        chunk = os.read(rfd, 16)
        if not chunk:
            raise SystemExit("Xvfb did not start")
        number += chunk
    os.close(rfd)
    display = ":" + number.decode().strip()
    env = dict(os.environ, DISPLAY=display)
    # Inside the picture of every player: the others' 1440x1080 in the
    # middle of the screen, NUVPlayer's window at the top left.
    patch = benchlib.ScreenPatch(display, 480, 240)

    def green():
        # The players convert the clip's colours with different matrices:
        # green well above the other two, whatever the exact shade.
        r, g, b = patch.mean_rgb()
        return g > 120 and g - r > 60 and g - b > 60

    start(["/usr/bin/python3", "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", "9954", "-d", W + "/media"])
    # The stream: the clip's picture encoded live, as the presentation
    # server's screen is, and served by cvlc. (A file served in a loop ends
    # its sessions at every turn, and a session started then fails.)
    encoder = start(["ffmpeg", "-loglevel", "error", "-nostdin", "-re", "-f", "lavfi", "-i",
                     "color=c=0x00C000:size=640x480:rate=25", "-f", "lavfi", "-i", "sine", "-vf",
                     "noise=alls=40:allf=t", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p",
                     "-g", "25", "-c:a", "aac", "-f", "mpegts", "pipe:1"], stdout=subprocess.PIPE)
    start(["runuser", "-u", "nobody", "--", "cvlc", "-q", "-", "--sout", "#rtp{sdp=%s}" % RTSP_URL, "--sout-keep"],
          stdin=encoder.stdout)
    encoder.stdout.close()
    # The reference player that, like NUVPlayer, runs before it is asked,
    # and draws into a full-screen window it is given, as NUVPlayer's libvlc
    # does (without a window manager, a player's own full-screen request
    # does nothing).
    cvlc_window = patch.full_screen_window()
    cvlc_proc = start(["runuser", "-u", "nobody", "--", "env", "DISPLAY=" + display, "cvlc", "--extraintf=rc",
           "--rc-host", "127.0.0.1:4212", "--drawable-xid=%d" % cvlc_window, "--no-video-title-show",
           "--aout=dummy"] + CACHING)
    nuv = start([BUILD + "/bin/NUVPlayer"], env=dict(env, TESSALO_HOME=W + "/home", QT_QPA_PLATFORM="xcb"))
    for port, what in ((9954, "the FTP server"), (4212, "cvlc's remote control"), (9984, "NUVPlayer")):
        s = until(lambda: connect(port), 60)
        if not s:
            raise SystemExit("%s does not listen on %d" % (what, port))
        s.close()
    def stream_served():
        try:
            return subprocess.run(["ffprobe", "-loglevel", "quiet", RTSP_URL], stdout=subprocess.DEVNULL,
                                  timeout=20).returncode == 0
        except subprocess.TimeoutExpired:
            return False

    # The RTSP server answers once its stream is set up.
    if not until(stream_served, 30, 0.2):
        raise SystemExit("the RTSP server does not serve %s" % RTSP_URL)

    rc = connect(4212)
    rc.setblocking(False)

    def ask_cvlc(*lines):
        for line in lines:
            rc.sendall(line.encode() + b"\n")

    def cvlc_playing():
        # The command line interface answers each command, then prompts.
        drain(rc)
        ask_cvlc("is_playing")
        answer = b""
        end_at = time.monotonic() + 5
        while not answer.rstrip().endswith(b">") and time.monotonic() < end_at:
            try:
                answer += rc.recv(4096)
            except BlockingIOError:
                time.sleep(0.01)
        return b"1" in answer.replace(b">", b"").split()

    def drain(s):
        try:
            while s.recv(65536):
                pass
        except OSError:
            pass

    player = socket.create_connection(("127.0.0.1", 9984))
    player.sendall(b"<UnitKey>" + os.environ["UNIT_KEY"].encode() + b"</UnitKey>\n")
    player.setblocking(False)
    last_play = [0.0]

    def play_record(op, url):
        return ("<Play><Commands><OSType>Linux</OSType><Operation>%d</Operation><UserHandle>0</UserHandle>"
                "<UserNickName>bench</UserNickName><LocalIP>127.0.0.1</LocalIP><FileSelected><File>%s</File>"
                "</FileSelected></Commands></Play>" % (op, url)).encode()

    def first_picture(t0, alive, position_from=None):
        """Seconds from t0 to the clip's green and to the first play position
        NUVPlayer sent (None when none came), and why there is no picture."""
        picture = position = None
        end_at = t0 + 30
        while time.monotonic() < end_at:
            if not alive():
                return None, position, "the player or its relay ended"
            if position_from is not None and position is None:
                try:
                    data = position_from.recv(4096)
                    if re.fullmatch(rb"[0-9.e-]+", data) and float(data) > 0:
                        position = time.monotonic() - t0
                except (BlockingIOError, ValueError):
                    pass
            if picture is None and green():
                picture = time.monotonic() - t0
            if picture is not None and (position_from is None or position is not None):
                break
            time.sleep(0.002)
        return picture, position, None if picture is not None else "no picture in 30 s"

    def picture_gone(what):
        if not until(lambda: not green(), 20, 0.02):
            subprocess.run(["xwininfo", "-root", "-tree", "-display", display], stdout=sys.stderr)
            raise SystemExit("the picture of %s stayed on the screen after its stop" % what)

    def cvlc_pid():
        # runuser's child, which env and the cvlc script become by exec.
        try:
            with open("/proc/%d/task/%d/children" % (cvlc_proc.pid, cvlc_proc.pid)) as f:
                return int(f.read().split()[0])
        except (OSError, IndexError, ValueError):
            return 0

    results = {}
    cvlc_rss = {}
    # NUVPlayer's resident memory once it has gone quiet: before its first
    # play, then after each stop.
    benchlib.wait_quiet(nuv.pid, 1.5)
    kept = [benchlib.rss_kib(nuv.pid)]
    # The sample each player took in each round, for the rounds' ratios.
    rounds = []
    failed = {}
    rss = {}

    def note(key, value, why=None):
        rounds[-1][key] = value
        if value is not None:
            results.setdefault(key, []).append(value)
        else:
            failed.setdefault(key, []).append(why)
        print("%-18s %s" % (key, "%.3f s" % value if value is not None else why), file=sys.stderr, flush=True)

    def screen_clear(what):
        if green():
            raise SystemExit("the clip's green is on the screen before %s's sample" % what)

    def nuv_play(op, url, key):
        # NUVPlayer refuses a play request within 2 s of the previous one.
        until(lambda: time.monotonic() - last_play[0] > 2.1, 3, 0.01)
        screen_clear("NUVPlayer")
        drain(player)
        t0 = time.monotonic()
        player.sendall(play_record(op, url))
        last_play[0] = t0
        pic, pos, why = first_picture(t0, lambda: nuv.poll() is None, player if op == 14 else None)
        note(key, pic, why)
        if op == 14:
            note(key + " position", pos, "no position text")
        rss.setdefault(key, []).append(benchlib.rss_kib(nuv.pid))
        player.sendall(play_record(12, ""))
        picture_gone("NUVPlayer")
        # It gives back what the play held a second after the stop.
        benchlib.wait_quiet(nuv.pid, 1.5)
        kept.append(benchlib.rss_kib(nuv.pid))

    def cvlc_play(url, key, relay=None, relay_out=subprocess.DEVNULL):
        patch.show_window(cvlc_window)
        screen_clear("cvlc")
        drain(rc)
        t0 = time.monotonic()
        helper = start(relay, stdout=relay_out) if relay else None
        ask_cvlc("add " + url)
        pic, _, why = first_picture(t0, lambda: helper is None or helper.poll() is None)
        note(key, pic, why)
        if pic is not None:
            cvlc_rss.setdefault(key, []).append(benchlib.rss_kib(cvlc_pid()))
        if helper:
            end(helper)
        ask_cvlc("stop", "clear", "add " + W + "/media/black.mp4")
        picture_gone("cvlc")
        if not until(lambda: not cvlc_playing(), 20, 0.1):
            raise SystemExit("cvlc did not stop")
        ask_cvlc("clear")
        patch.show_window(cvlc_window, False)

    def ffplay(url, key):
        screen_clear("ffplay")
        t0 = time.monotonic()
        # The window over the whole screen, as -fs would give with a window manager.
        p = start(["env", "SDL_AUDIODRIVER=dummy", "ffplay", "-loglevel", "error", "-x", "1920", "-y", "1080",
                   "-left", "0", "-top", "0", "-noborder", "-an", url], env=env)
        pic, _, why = first_picture(t0, lambda: p.poll() is None)
        note(key, pic, why)
        end(p)
        picture_gone("ffplay")

    def relay_play():
        # NUVPlayer's relay, with the same arguments, into a pipe that cvlc
        # reads, as NUVPlayer's libvlc reads its relay's. A named one: cvlc
        # is another user's process. This script holds it open too, so that
        # neither side's open waits for the other and cvlc never reads an
        # end before the relay has begun.
        fifo = W + "/relay.ts"
        os.mkfifo(fifo, 0o644)
        os.chmod(fifo, 0o644)
        held = os.open(fifo, os.O_RDWR | os.O_NONBLOCK)
        out = os.open(fifo, os.O_WRONLY | os.O_NONBLOCK)
        os.set_blocking(out, True)
        try:
            cvlc_play(fifo, "relay rtsp",
                      ["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-timeout", "5000000", "-i",
                       RTSP_URL, "-c", "copy", "-f", "mpegts", "pipe:1"], relay_out=out)
        finally:
            os.close(out)
            os.close(held)
            os.unlink(fifo)

    players = [("nuv ftp", lambda: nuv_play(14, FTP_URL, "nuv ftp")),
               ("cvlc ftp", lambda: cvlc_play(FTP_URL, "cvlc ftp")),
               ("ffplay ftp", lambda: ffplay(FTP_URL, "ffplay ftp")),
               ("nuv rtsp", lambda: nuv_play(13, "bench.sdp", "nuv rtsp")),
               ("relay rtsp", relay_play),
               ("ffplay rtsp", lambda: ffplay(RTSP_URL, "ffplay rtsp"))]
    # Rounds until each player has its samples; a sample without a picture
    # is counted apart and taken again, in at most twice the rounds.
    for _ in range(2 * SAMPLES):
        rounds.append({})
        for key, run in players:
            if len(results.get(key, [])) < SAMPLES:
                run()

    def figure(key):
        got = results.get(key, [])
        text = ""
        if got:
            text = "%.2f s (%.2f-%.2f, %d samples)" % (statistics.median(got), min(got), max(got), len(got))
        for why in sorted(set(failed.get(key, []))):
            text += "%s%d failed (%s)" % (", " if text else "", failed[key].count(why), why)
        return (statistics.median(got) if got else None), text

    def row(label, key):
        value, text = figure(key)
        print("  %-56s: %s" % (label, text))
        return value

    def ratio(label, mine, other, goal="no goal set"):
        if mine and other:
            print("  ratio of medians, %s: %.2f (%s)" % (label, mine / other, goal))
        else:
            print("  ratio of medians, %s: none, a side has no sample (%s)" % (label, goal))

    print("From the request to play to the first picture on the screen (median, min-max):")
    print("file over FTP (%s):" % FTP_URL)
    nuv_ftp = row("NUVPlayer, Play record Operation 14", "nuv ftp")
    row("NUVPlayer, to its first position text", "nuv ftp position")
    cvlc_ftp = row("cvlc running, told 'add' (NUVPlayer's caching)", "cvlc ftp")
    ffplay_ftp = row("ffplay, from its process start", "ffplay ftp")
    ratio("NUVPlayer to cvlc", nuv_ftp, cvlc_ftp, "goal: at most 0.8")
    ratio("NUVPlayer to ffplay", nuv_ftp, ffplay_ftp)
    print("presentation stream over RTSP (%s):" % RTSP_URL)
    nuv_rtsp = row("NUVPlayer, Play record Operation 13 (its relay and libvlc)", "nuv rtsp")
    relay_rtsp = row("ffmpeg relay into a pipe + running cvlc told 'add' (same chain)", "relay rtsp")
    ffplay_rtsp = row("ffplay, from its process start", "ffplay rtsp")
    tries = [r["nuv rtsp"] for r in rounds if "nuv rtsp" in r]
    print("  NUVPlayer samples with a picture: %d of %d (goal: every one)"
          % (sum(v is not None for v in tries), len(tries)))
    pairs = [r["nuv rtsp"] / r["relay rtsp"] for r in rounds
             if r.get("nuv rtsp") is not None and r.get("relay rtsp") is not None]
    if pairs:
        print("  each NUVPlayer sample against the same round's chain: %s; the largest %.2f (goal: at most 1.2 in "
              "every sample)" % (" ".join("%.2f" % v for v in pairs), max(pairs)))
    ratio("NUVPlayer to the bare relay chain", nuv_rtsp, relay_rtsp, "goal: at most 1.2")
    ratio("NUVPlayer to ffplay", nuv_rtsp, ffplay_rtsp)

    def most(values):
        return max(values) if values else 0
    print("resident memory:")
    print("  NUVPlayer at its pictures: file play at most %d KiB, stream at most %d KiB; cvlc (the same libvlc, "
          "bare) at its pictures: file play at most %d KiB, stream at most %d KiB"
          % (most(rss.get("nuv ftp", [])), most(rss.get("nuv rtsp", [])), most(cvlc_rss.get("cvlc ftp", [])),
             most(cvlc_rss.get("relay rtsp", []))))
    # From the end of the first round on (a file and a stream have played
    # once: libvlc has loaded what each needs), a flat player keeps nothing.
    base = min(2, len(kept) - 1)
    plays = len(kept) - 1 - base
    print("  NUVPlayer before its first play %d KiB, after the first round (a file and a stream played) %d KiB, "
          "after its last stop (%d plays) %d KiB: %.0f KiB kept per play after the first round (goal: flat, under "
          "100 KiB)" % (kept[0], kept[base], len(kept) - 1, kept[-1], (kept[-1] - kept[base]) / max(1, plays)))
    patch.close()
    short = sorted(key for key in failed)
    if short:
        print("samples without a picture: %s" % ", ".join("%s %d" % (k, len(failed[k])) for k in short))
    # NUVPlayer shows every picture; an outside player's sample that failed
    # and was taken again (cvlc behind the ffmpeg relay, on a busy machine)
    # leaves its figures whole.
    if any(key.startswith("nuv ") for key in failed) or \
            any(len(results.get(key, [])) < SAMPLES for key, _ in players):
        sys.exit(1)
    patch.close()
finally:
    end_all()
PY
status=$?
rm -rf "$W"
exit $status
