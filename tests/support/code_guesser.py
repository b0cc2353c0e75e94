#!/usr/bin/python3
"""Guesses the room code of a room unit's display program, in a process of its own.

  code_guesser.py --bind A [--port 9984] --name N --password P --avoid CODE
                  [--connections C] [--guesses G]

Opens C connections (default 8) from address A to 127.0.0.1:PORT and sends
Register records for the visitor name N (a name of its own per connection:
N0, N1, ...) with the handshake password P and a room code of four digits
from 1 to 9, never CODE (the test's own knowledge of the right one), each
connection its next record once the last one was answered, until G guesses
went out (default: until standard input ends; with --password -, the
password is the first line of standard input, never on the command line).
Prints "answered K" once K
answers came (K = C, 2C, ...), "admitted K" should a reply let a guess in,
and "done K" at the end.
"""
import argparse
import random
import re
import selectors
import socket
import sys
import threading


def record(name, password, code):
    return ("<Register><UN>%s</UN><Pwd>%s</Pwd><Rcode>%s</Rcode><P1>127.0.0.1</P1><P2>15</P2>"
            "<P3></P3><P4></P4></Register>" % (name, password, code)).encode()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bind", required=True)
    parser.add_argument("--port", type=int, default=9984)
    parser.add_argument("--name", required=True)
    parser.add_argument("--password", required=True)
    parser.add_argument("--avoid", required=True)
    parser.add_argument("--connections", type=int, default=8)
    parser.add_argument("--guesses", type=int, default=0)
    args = parser.parse_args()
    if args.password == "-":
        args.password = sys.stdin.readline().rstrip("\n")

    stop = threading.Event()
    if args.guesses == 0:
        def wait_for_end():
            sys.stdin.read()
            stop.set()
        threading.Thread(target=wait_for_end, daemon=True).start()

    def guess():
        while True:
            code = "".join(random.choice("123456789") for _ in range(4))
            if code != args.avoid:
                return code

    selector = selectors.DefaultSelector()
    buffers = {}
    sent = 0
    answered = 0
    for n in range(args.connections):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.bind((args.bind, 0))
        sock.connect(("127.0.0.1", args.port))
        sock.setblocking(False)
        name = "%s%d" % (args.name, n)
        selector.register(sock, selectors.EVENT_READ, name)
        buffers[sock] = b""
        sock.sendall(record(name, args.password, guess()))
        sent += 1
    admitted = 0
    while buffers and not stop.is_set():
        for key, _ in selector.select(timeout=0.2):
            sock = key.fileobj
            try:
                data = sock.recv(65536)
            except OSError:
                data = b""
            if not data:
                selector.unregister(sock)
                del buffers[sock]
                sock.close()
                continue
            buffers[sock] += data
            while b"</Register>" in buffers[sock]:
                reply, _, buffers[sock] = buffers[sock].partition(b"</Register>")
                answered += 1
                if re.search(rb"<UN>1</UN>.*<P4>[^<]+</P4>", reply):
                    admitted += 1
                    print("admitted %d" % admitted, flush=True)
                if answered % args.connections == 0:
                    print("answered %d" % answered, flush=True)
                if args.guesses and sent >= args.guesses:
                    if answered >= sent:
                        stop.set()
                    continue
                sock.sendall(record(key.data, args.password, guess()))
                sent += 1
    print("done %d" % answered, flush=True)


if __name__ == "__main__":
    main()
