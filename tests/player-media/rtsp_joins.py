#!/usr/bin/env python3
"""A small RTSP server that chooses where in its H.264 stream each session
begins, as a live server does when a client joins in the middle of a picture.

    rtsp_joins.py <port> <stream.h264>

Serves the Annex B stream (looped, at 25 pictures a second) over RTP/UDP
(RFC 6184: single NAL unit packets, FU-A fragments above 1200 bytes) under
two paths:
    rtsp://127.0.0.1:<port>/key.sdp     each session begins with a key frame's
                                        first packet (its SPS)
    rtsp://127.0.0.1:<port>/middle.sdp  each session begins with a fragment
                                        from the middle of the last picture
                                        before a key frame: no start of a NAL
                                        unit
Prints "ready" once it listens, and "play <path>" for each session started.
"""
import base64
import socket
import socketserver
import struct
import sys
import threading
import time

MAX_PAYLOAD = 1200
RATE = 25


def nal_units(data):
    """The NAL units of an Annex B stream, without start codes."""
    units, i, n = [], 0, len(data)
    starts = []
    while True:
        j = data.find(b"\x00\x00\x01", i)
        if j < 0:
            break
        starts.append(j + 3)
        i = j + 3
    for k, s in enumerate(starts):
        e = starts[k + 1] - 3 if k + 1 < len(starts) else n
        unit = data[s:e]
        while unit.endswith(b"\x00"):
            unit = unit[:-1]
        if unit:
            units.append(unit)
    return units


def pictures(units):
    """Access units: each begins at an SPS, or at a slice that starts a
    picture (first_mb_in_slice 0: the first bit after the header is 1) when
    no SPS came just before it."""
    aus, cur, params = [], [], False
    for u in units:
        t = u[0] & 0x1F
        if t in (7, 8):
            if t == 7 and cur and not params:
                aus.append(cur)
                cur = []
            params = True
            cur.append(u)
        elif t in (1, 5):
            if (u[1] & 0x80) and cur and not params:
                aus.append(cur)
                cur = []
            params = False
            cur.append(u)
        elif t == 9:
            continue
        else:
            cur.append(u)
    if cur:
        aus.append(cur)
    return aus


def packets(unit):
    """RTP payloads for one NAL unit, each with whether it starts the unit."""
    if len(unit) <= MAX_PAYLOAD:
        return [(unit, True)]
    head, body = unit[0], unit[1:]
    out = []
    for off in range(0, len(body), MAX_PAYLOAD):
        start, end = off == 0, off + MAX_PAYLOAD >= len(body)
        fu = bytes([(head & 0xE0) | 28, (0x80 if start else 0) | (0x40 if end else 0) | (head & 0x1F)])
        out.append((fu + body[off:off + MAX_PAYLOAD], start))
    return out


class Stream:
    def __init__(self, path):
        units = nal_units(open(path, "rb").read())
        self.sps = next(u for u in units if u[0] & 0x1F == 7)
        self.pps = next(u for u in units if u[0] & 0x1F == 8)
        # (picture index, payload, starts a NAL unit, last of its picture)
        self.plan = []
        for index, au in enumerate(pictures(units)):
            pk = [p for u in au for p in packets(u)]
            for k, (payload, start) in enumerate(pk):
                self.plan.append((index, payload, start, k == len(pk) - 1))
        self.count = self.plan[-1][0] + 1
        keys = [i for i, p in enumerate(self.plan) if p[1][0] & 0x1F == 7]
        self.key_start = keys[1] if len(keys) > 1 else keys[0]
        # The picture before that key frame, from a fragment in its middle.
        before = [i for i, p in enumerate(self.plan) if p[0] == self.plan[self.key_start][0] - 1 and not p[2]]
        if len(before) < 2:
            raise SystemExit("the picture before the second key frame has no fragment in its middle")
        self.middle_start = before[len(before) // 2]

    def sdp(self):
        sets = b",".join(base64.b64encode(x) for x in (self.sps, self.pps)).decode()
        return ("v=0\r\no=- 0 0 IN IP4 127.0.0.1\r\ns=joins\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
                "m=video 0 RTP/AVP 96\r\na=rtpmap:96 H264/90000\r\n"
                "a=fmtp:96 packetization-mode=1;sprop-parameter-sets=%s\r\na=control:trackID=0\r\n" % sets)


def send_stream(stream, first, address, stop):
    out = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    seq, i, loops = 0, first, 0
    begin = time.monotonic()
    shown = None
    while not stop.is_set():
        index, payload, _, last = stream.plan[i]
        picture = index + loops * stream.count
        if shown is None:
            shown = picture
        stamp = ((picture - shown) * 90000 // RATE) & 0xFFFFFFFF
        header = struct.pack("!BBHII", 0x80, (0x80 if last else 0) | 96, seq & 0xFFFF, stamp, 0x1234)
        try:
            out.sendto(header + payload, address)
        except OSError:
            pass
        seq += 1
        i += 1
        if i == len(stream.plan):
            i, loops = 0, loops + 1
        if last:
            wait = begin + (picture - shown + 1) / RATE - time.monotonic()
            if wait > 0:
                stop.wait(wait)
    out.close()


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        stop = threading.Event()
        client = None
        path = ""
        try:
            while True:
                line = self.rfile.readline()
                if not line:
                    break
                request = line.decode(errors="replace").split()
                headers = {}
                while True:
                    h = self.rfile.readline().decode(errors="replace").strip()
                    if not h:
                        break
                    k, _, v = h.partition(":")
                    headers[k.strip().lower()] = v.strip()
                if len(request) < 2:
                    break
                method, url = request[0], request[1]
                cseq = headers.get("cseq", "0")
                extra, body = "", ""
                if method == "OPTIONS":
                    extra = "Public: OPTIONS, DESCRIBE, SETUP, PLAY, TEARDOWN, GET_PARAMETER\r\n"
                elif method == "DESCRIBE":
                    path = url.split("/", 3)[-1]
                    if path not in ("key.sdp", "middle.sdp"):
                        self.wfile.write(("RTSP/1.0 404 Not Found\r\nCSeq: %s\r\n\r\n" % cseq).encode())
                        continue
                    body = self.server.stream.sdp()
                    extra = "Content-Base: %s/\r\nContent-Type: application/sdp\r\n" % url
                elif method == "SETUP":
                    transport = headers.get("transport", "")
                    if "client_port=" not in transport:
                        self.wfile.write(("RTSP/1.0 461 Unsupported Transport\r\nCSeq: %s\r\n\r\n" % cseq).encode())
                        continue
                    port = int(transport.split("client_port=")[1].split("-")[0].split(";")[0])
                    client = ("127.0.0.1", port)
                    extra = ("Transport: RTP/AVP/UDP;unicast;client_port=%d-%d;server_port=40000-40001\r\n"
                             "Session: 12345678;timeout=60\r\n" % (port, port + 1))
                elif method == "PLAY":
                    first = self.server.stream.middle_start if path == "middle.sdp" else self.server.stream.key_start
                    extra = "Session: 12345678\r\nRange: npt=0.000-\r\n"
                    threading.Thread(target=send_stream, args=(self.server.stream, first, client, stop),
                                     daemon=True).start()
                    print("play %s" % path, flush=True)
                elif method == "TEARDOWN":
                    stop.set()
                    extra = "Session: 12345678\r\n"
                else:
                    extra = "Session: 12345678\r\n"
                self.wfile.write(("RTSP/1.0 200 OK\r\nCSeq: %s\r\n%sContent-Length: %d\r\n\r\n%s"
                                  % (cseq, extra, len(body.encode()), body)).encode())
        except OSError:
            pass   # the client went
        finally:
            stop.set()


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


def main():
    port, path = int(sys.argv[1]), sys.argv[2]
    server = Server(("127.0.0.1", port), Handler)
    server.stream = Stream(path)
    print("ready", flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
