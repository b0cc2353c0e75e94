#!/bin/sh
# What hostile peers cost the servers of a running room unit: for each of its
# servers that listens (NUVApiServer 9982, NUVPlayer 9984, NUVMouseServer
# 9989, the file relay 9954, the call bridge 9979, the pairing file server
# 9980) it runs the attacks of tests/support/hostile_peer.py from 127.0.0.2
# (many connections held open, then a peer that sends and never reads) and
# prints the server's resident memory and open descriptors before and after,
# and the slowest answer a legitimate client on the unit (127.0.0.1, a new
# connection every 50 ms; to the call bridge, which serves the unit's own
# programs alone, with the unit key of unit.ini) got while the attacks ran.
# Then eight addresses (127.0.0.20-27) each try to hold that many
# connections on each server, all at the same time, while a ninth host
# (127.0.0.90) and a member of the room (the first address of
# $TESSALO_HOME/config/roompeers.txt, when this machine has it) ask once: it
# prints what the eight kept, how long the two waited for their answers
# and the server's memory and descriptors before and after.
#
#   ip netns exec NAME bench/server_limits.sh [held connections] [flood MiB]
#
# Run it where the unit runs (its namespace): the ports are the unit's.
# Defaults: 300 connections, 64 MiB. It fails when no server answered.
. "$(dirname "$0")/quick.sh"
cd "$(dirname "$0")/.." || exit 1
exec /usr/bin/python3 - "${1:-300}" "${2:-$(bench_pick 64 16)}" <<'PY'
import configparser, os, socket, subprocess, sys, threading, time

HELD, FLOOD_MIB = int(sys.argv[1]), int(sys.argv[2])
PEER = os.path.join(os.getcwd(), "tests/support/hostile_peer.py")

def api_record(cmd):
    fields = "".join("<P%d></P%d>" % (n, n) for n in range(1, 11))
    return ("<P><UN>probe</UN><Pwd></Pwd><Cmd>%s</Cmd>%s</P>" % (cmd, fields)).encode()

def pointer_handshake():
    rec = b"<CMD><T>R</T><K>1000</K><X>0</X><Y>0</Y><N>probe</N></CMD>"
    return rec + b"-" * (65 - len(rec))

# The room unit's folder, as scripts/room-unit.sh chooses it.
HOME = os.environ.get("TESSALO_HOME") or os.path.join(os.environ.get("TESSALO_VAR") or os.path.join(os.getcwd(), "var"),
                                                      "unit")

def unit_key_record():
    """The key record the unit's own programs open their connections with."""
    ini = configparser.ConfigParser(interpolation=None, strict=False)
    try:
        ini.read(os.path.join(HOME, "config", "unit.ini"))
        key = ini.get("accounts", "unit_key", fallback="").strip()
    except (OSError, configparser.Error):
        key = ""
    return ("<UnitKey>%s</UnitKey>\n" % key).encode() if key else b""

# port, name, what the legitimate client sends, what its answer holds. The
# call bridge serves the unit's own programs alone: its legitimate client
# opens with the unit key (the hostile peers never have it).
SERVERS = [
    (9982, "NUVApiServer", api_record("Ping"), b"InvalidCommand|Ping"),
    (9984, "NUVPlayer", b"getPlS", b"getPlS|"),
    (9989, "NUVMouseServer", pointer_handshake(), b'<CMD I="R">'),
    (9954, "Stream", b"NOOP\r\n", b"200 "),
    (9979, "CallBridge", b"getstatus|", b"|"),
    (9980, "PairFileServer", b"GET /none HTTP/1.0\r\n\r\n", b"HTTP/1."),
]

def listener_pid(port):
    out = subprocess.run(["ss", "-Hltnp", "sport = :%d" % port], capture_output=True, text=True).stdout
    if "pid=" not in out:
        return None
    return int(out.split("pid=")[1].split(",")[0])

def rss_kb(pid):
    try:
        for line in open("/proc/%d/status" % pid):
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    except OSError:
        pass
    return -1

def fds(pid):
    try:
        return len(os.listdir("/proc/%d/fd" % pid))
    except OSError:
        return -1

def ask(port, send, expect, source=None, first=b""):
    start = time.monotonic()
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=10,
                                      source_address=(source, 0) if source else None) as sock:
            sock.sendall(first + send)
            got = b""
            while expect not in got:
                chunk = sock.recv(65536)
                if not chunk:
                    return None
                got += chunk
    except OSError:
        return None
    return (time.monotonic() - start) * 1000

def legit_loop(port, send, expect, stop, worst, first):
    while not stop.is_set():
        ms = ask(port, send, expect, first=first)
        worst[0] = max(worst[0], ms if ms is not None else float("inf"))
        time.sleep(0.05)

def room_member():
    try:
        for line in open(os.path.join(HOME, "config", "roompeers.txt")):
            words = line.split()
            if len(words) == 2 and words[0] in ("member", "unit"):
                return words[1]
    except OSError:
        pass
    return None

def ours(address):
    """True when this machine can send from the address."""
    try:
        with socket.socket() as sock:
            sock.bind((address, 0))
        return True
    except OSError:
        return False

def answer_text(ms):
    return "no answer" if ms is None else "%.1f ms" % ms

def run_peer(args, keep_s):
    proc = subprocess.Popen(["/usr/bin/python3", PEER] + args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    first = proc.stdout.readline().strip()
    time.sleep(keep_s)
    proc.stdin.close()
    proc.wait(timeout=60)
    return first

print("%-15s %6s %9s %9s %5s %5s %-14s %-16s %s" % ("server", "pid", "RSS kB", "after", "fds", "after",
                                                     "held", "flood", "slowest legit answer"))
answered = []
KEY = unit_key_record()
for port, name, send, expect in SERVERS:
    first = KEY if name == "CallBridge" else b""
    pid = listener_pid(port)
    if pid is None:
        print("%-15s not listening on %d" % (name, port))
        continue
    if ask(port, send, expect, first=first) is None:
        print("%-15s does not answer its probe on %d" % (name, port))
        continue
    rss0, fd0 = rss_kb(pid), fds(pid)
    stop, worst = threading.Event(), [0.0]
    legit = threading.Thread(target=legit_loop, args=(port, send, expect, stop, worst, first))
    legit.start()
    held = run_peer(["hold", "--port", str(port), "--count", str(HELD)], 3)
    flood = run_peer(["flood", "--port", str(port), "--send", send.hex(), "--bytes", str(FLOOD_MIB << 20)], 1)
    stop.set()
    legit.join()
    slowest = "no answer" if worst[0] == float("inf") else "%.1f ms" % worst[0]
    print("%-15s %6d %9d %9d %5d %5d %-14s %-16s %s" % (name, pid, rss0, rss_kb(pid), fd0, fds(pid), held, flood, slowest))
    answered.append(name)

# Eight addresses against each port; a ninth host and a member meanwhile.
MEMBER = room_member()
print()
print("eight addresses (127.0.0.20-27) hold up to %d connections each; member: %s" % (HELD, MEMBER or "none listed"))
print("%-15s %6s %9s %9s %9s %5s %5s %5s %8s %-12s %s" % ("server", "pid", "RSS kB", "held", "after", "fds", "held",
                                                          "after", "kept", "ninth host", "member"))
for port, name, send, expect in SERVERS:
    pid = listener_pid(port)
    if pid is None or name not in answered:
        continue
    rss0, fd0 = rss_kb(pid), fds(pid)
    proc = subprocess.Popen(["/usr/bin/python3", PEER, "hold", "--bind", "127.0.0.20", "--addresses", "8", "--at-once",
                             "--port", str(port), "--count", str(HELD)],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    proc.stdout.readline()
    proc.stdin.write("count\n")
    proc.stdin.flush()
    kept = proc.stdout.readline().split()[-1]
    # The call bridge serves the room alone: a host outside it is refused.
    ninth = "room only" if name == "CallBridge" else answer_text(ask(port, send, expect, "127.0.0.90"))
    member = answer_text(ask(port, send, expect, MEMBER)) if MEMBER and ours(MEMBER) else "-"
    rss1, fd1 = rss_kb(pid), fds(pid)
    proc.stdin.close()
    proc.wait(timeout=60)
    # Their connections are gone once the server has seen them close.
    deadline = time.monotonic() + 10
    while fds(pid) > fd0 and time.monotonic() < deadline:
        time.sleep(0.1)
    print("%-15s %6d %9d %9d %9d %5d %5d %5d %8s %-12s %s" % (name, pid, rss0, rss1, rss_kb(pid), fd0, fd1, fds(pid),
                                                             kept, ninth, member))
if not answered:
    print("no server answered its probe")
    sys.exit(1)
PY
