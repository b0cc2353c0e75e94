#!/usr/bin/python3
"""A hostile peer of the unit's servers, in a process of its own, with plain sockets.

  hostile_peer.py hold  --bind A --port P --count N [--send HEX]
      opens up to N connections from address A (each sends HEX once, when
      given; --then HEX --repeat N adds HEX N times to what is sent) and prints "held K" (K connected); then, for each line on
      standard input: "count" prints "open K" (connections the server has
      not closed), "reset" resets every connection (RST) and prints
      "reset K"; at the end of input the connections are closed.
      --addresses M: N connections from each of M addresses, A and the
      ones after it (127.0.0.10, 127.0.0.11, ...), one after the other, or
      all connecting at the same time with --at-once. --every S: sends HEX
      again on every connection each S seconds.
  hostile_peer.py flood --bind A --port P --send HEX --bytes N
      one connection that never reads (a small receive buffer) sends HEX
      over and over until N bytes went out or the server stopped taking
      them for two seconds, prints "flooded K" (bytes sent) and keeps the
      connection open until the end of standard input.
  hostile_peer.py burst --bind A --port P --send HEX --times N
      N times: connects, sends HEX, waits for the first byte of an answer
      (at most five seconds), resets the connection; prints "burst K"
      (connections made).
  hostile_peer.py ask --bind A --port P --send HEX [--piece N]
      one connection: sends HEX (in pieces of N bytes, 50 ms apart, when
      given), waits at most ten seconds for an answer and prints "answer
      HEX" (its first bytes, at most 256), "closed" (the server closed or
      reset the connection without answering) or "silent".
"""
import argparse
import os
import select
import socket
import struct
import sys
import threading
import time


def connect(address, port, rcvbuf=None):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    sock.bind((address, 0))
    sock.settimeout(5)
    sock.connect(("127.0.0.1", port))
    return sock


def reset(sock):
    # A zero linger time makes close() send RST.
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    sock.close()


def still_open(sock):
    sock.setblocking(False)
    try:
        data = sock.recv(65536, socket.MSG_PEEK | socket.MSG_DONTWAIT)
        if data == b"":
            return False
        # Answers are read off, so that they never fill the window.
        sock.recv(65536, socket.MSG_DONTWAIT)
        return True
    except BlockingIOError:
        return True
    except OSError:
        return False


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def addresses(first, count):
    base = struct.unpack("!I", socket.inet_aton(first))[0]
    return [socket.inet_ntoa(struct.pack("!I", base + n)) for n in range(count)]


def lines(every):
    """The lines of standard input, and None each time `every` seconds have passed."""
    pending = b""
    due = time.monotonic() + every
    while True:
        if every and time.monotonic() >= due:
            due = time.monotonic() + every
            yield None
            continue
        if b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            yield line.decode()
            continue
        wait = max(0, due - time.monotonic()) if every else None
        ready, _, _ = select.select([sys.stdin], [], [], wait)
        if not ready:
            continue
        data = os.read(sys.stdin.fileno(), 4096)
        if not data:
            return
        pending += data


def hold(args, payload):
    # Each address stops at its first connection the server does not take
    # (a connect that does not complete within its time-out counts).
    def connect_all(address, into):
        for _ in range(args.count):
            try:
                sock = connect(address, args.port)
                if payload:
                    sock.sendall(payload)
                into.append(sock)
            except OSError:
                break
    held = [[] for _ in range(args.addresses)]
    workers = [threading.Thread(target=connect_all, args=(address, into))
               for address, into in zip(addresses(args.bind, args.addresses), held)]
    for worker in workers:
        worker.start()
        if not args.at_once:
            worker.join()
    for worker in workers:
        worker.join()
    socks = [sock for into in held for sock in into]
    say("held %d" % len(socks))
    for line in lines(args.every):
        if line is None:
            for sock in socks:
                try:
                    sock.send(payload)
                except OSError:
                    pass
            continue
        word = line.strip()
        if word == "count":
            socks = [s for s in socks if still_open(s) or s.close()]
            say("open %d" % len(socks))
        elif word == "reset":
            for sock in socks:
                reset(sock)
            say("reset %d" % len(socks))
            socks = []
    for sock in socks:
        sock.close()


def flood(args, payload):
    sock = connect(args.bind, args.port, rcvbuf=4096)
    sock.setblocking(False)
    sent = 0
    stalled_since = None
    chunk = payload * max(1, 65536 // max(1, len(payload)))
    view = memoryview(chunk)
    offset = 0
    while sent < args.bytes:
        _, writable, _ = select.select([], [sock], [], 0.2)
        if not writable:
            stalled_since = stalled_since or time.monotonic()
            if time.monotonic() - stalled_since > 2:
                break
            continue
        stalled_since = None
        try:
            n = sock.send(view[offset:])
        except BlockingIOError:
            continue
        except OSError:
            break
        sent += n
        offset = (offset + n) % len(chunk)
    say("flooded %d" % sent)
    for _ in sys.stdin:
        pass
    sock.close()


def burst(args, payload):
    made = 0
    for _ in range(args.times):
        try:
            sock = connect(args.bind, args.port)
            sock.sendall(payload)
            select.select([sock], [], [], 5)
            reset(sock)
            made += 1
        except OSError:
            pass
    say("burst %d" % made)


def ask(args, payload):
    try:
        sock = connect(args.bind, args.port)
        step = args.piece or len(payload) or 1
        for at in range(0, len(payload), step):
            sock.sendall(payload[at:at + step])
            if args.piece:
                time.sleep(0.05)
        sock.settimeout(10)
        data = sock.recv(256)
    except socket.timeout:
        say("silent")
        return
    except OSError:
        say("closed")
        return
    say("answer %s" % data.hex() if data else "closed")
    sock.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=["hold", "flood", "burst", "ask"])
    parser.add_argument("--bind", default="127.0.0.2")
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--count", type=int, default=1)
    parser.add_argument("--times", type=int, default=1)
    parser.add_argument("--bytes", type=int, default=0)
    parser.add_argument("--send", default="")
    parser.add_argument("--then", default="", help="sent --repeat times after --send")
    parser.add_argument("--repeat", type=int, default=0)
    parser.add_argument("--piece", type=int, default=0, help="ask: send in pieces of this many bytes")
    parser.add_argument("--addresses", type=int, default=1, help="hold: --count connections from each of so many addresses")
    parser.add_argument("--at-once", action="store_true", help="hold: the addresses connect at the same time")
    parser.add_argument("--every", type=float, default=0, help="hold: seconds between sending --send again")
    args = parser.parse_args()
    payload = bytes.fromhex(args.send) + bytes.fromhex(args.then) * args.repeat
    {"hold": hold, "flood": flood, "burst": burst, "ask": ask}[args.mode](args, payload)


if __name__ == "__main__":
    main()
