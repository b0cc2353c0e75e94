#!/usr/bin/python3
"""An RTSP viewer in a process of its own, with a plain socket.

  rtsp_peer.py --bind A --port P [--path /name.sdp] [--piece N]
      connects from address A to 127.0.0.1:P and asks for the stream as a
      player does: OPTIONS, DESCRIBE, SETUP (interleaved in the connection)
      and PLAY, each request in pieces of N bytes 50 ms apart when given.
      Prints one line: "picture K" once K >= 20000 bytes of interleaved
      data came (or fewer when the stream stopped), "closed" when the
      server closed the connection before the picture, "refused STATUS
      METHOD" when a request was answered with STATUS other than 200, "silent"
      when an answer did not come within twenty seconds. With a picture it
      then reads standard input: "ended?" prints "ended" once the server
      closes the connection (at most twenty seconds, else "open").
"""
import argparse
import re
import socket
import sys
import time


class Closed(Exception):
    pass


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


class Viewer:
    def __init__(self, args):
        self.args = args
        self.sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.sock.bind((args.bind, 0))
        self.sock.settimeout(20)
        self.sock.connect(("127.0.0.1", args.port))
        self.buf = b""
        self.cseq = 0
        self.url = "rtsp://127.0.0.1:%d%s" % (args.port, args.path)

    def more(self):
        data = self.sock.recv(65536)
        if not data:
            raise Closed()
        self.buf += data

    def frame_or_answer(self):
        """The next interleaved frame (bytes) or answer (status, head, body)."""
        while True:
            if self.buf[:1] == b"$" and len(self.buf) >= 4:
                size = 4 + int.from_bytes(self.buf[2:4], "big")
                if len(self.buf) >= size:
                    frame, self.buf = self.buf[:size], self.buf[size:]
                    return frame
            elif self.buf and self.buf[:1] != b"$":
                end = self.buf.find(b"\r\n\r\n")
                if end >= 0:
                    head = self.buf[:end].decode("latin-1")
                    length = re.search(r"(?im)^content-length:\s*(\d+)", head)
                    size = end + 4 + (int(length.group(1)) if length else 0)
                    if len(self.buf) >= size:
                        body, self.buf = self.buf[end + 4:size], self.buf[size:]
                        return (int(head.split(" ")[1]), head, body)
            self.more()

    def request(self, method, url, headers=""):
        self.cseq += 1
        text = "%s %s RTSP/1.0\r\nCSeq: %d\r\n%s\r\n" % (method, url, self.cseq, headers)
        data = text.encode("latin-1")
        step = self.args.piece or len(data)
        for at in range(0, len(data), step):
            self.sock.sendall(data[at:at + step])
            if self.args.piece:
                time.sleep(0.05)
        while True:
            got = self.frame_or_answer()
            if isinstance(got, tuple):
                return got


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bind", default="127.0.0.2")
    parser.add_argument("--port", type=int, default=5544)
    parser.add_argument("--path", default="/viewer.sdp")
    parser.add_argument("--piece", type=int, default=0)
    args = parser.parse_args()
    try:
        viewer = Viewer(args)
        status, _, _ = viewer.request("OPTIONS", viewer.url)
        if status != 200:
            return say("refused %d OPTIONS" % status)
        status, head, body = viewer.request("DESCRIBE", viewer.url, "Accept: application/sdp\r\n")
        if status != 200 or b"H264" not in body:
            return say("refused %d DESCRIBE" % status)
        base = re.search(r"(?im)^content-base:\s*(\S+)", head)
        control = re.search(r"(?m)^a=control:(\S+)", body.decode("latin-1").split("m=video", 1)[-1])
        track = control.group(1) if control else "stream=0"
        if not track.startswith("rtsp://"):
            track = (base.group(1) if base else viewer.url + "/").rstrip("/") + "/" + track
        status, head, _ = viewer.request("SETUP", track, "Transport: RTP/AVP/TCP;unicast;interleaved=0-1\r\n")
        if status != 200:
            return say("refused %d SETUP %s" % (status, track))
        session = re.search(r"(?im)^session:\s*([^;\r\n]+)", head).group(1)
        # The aggregate control of the stream, as players take it.
        aggregate = base.group(1) if base else viewer.url
        status, _, _ = viewer.request("PLAY", aggregate, "Session: %s\r\nRange: npt=0-\r\n" % session)
        if status != 200:
            return say("refused %d PLAY" % status)
        got = 0
        try:
            while got < 20000:
                frame = viewer.frame_or_answer()
                if isinstance(frame, bytes):
                    got += len(frame)
        except Closed:
            pass
        say("picture %d" % got)
    except Closed:
        return say("closed")
    except ConnectionError:
        return say("closed")
    except socket.timeout:
        return say("silent")
    for line in sys.stdin:
        if line.strip() == "ended?":
            viewer.sock.settimeout(20)
            viewer.buf = b""
            try:
                while True:
                    viewer.more()
                    viewer.buf = b""
            except (Closed, ConnectionError):
                say("ended")
            except socket.timeout:
                say("open")


if __name__ == "__main__":
    main()
