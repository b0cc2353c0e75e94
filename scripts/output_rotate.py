#!/usr/bin/python3
# Writes what a program of the room unit prints (its standard input here) to
# its output file, and keeps that file bounded while the program runs:
#   output_rotate.py <file> <max bytes> <keep>
# At its start, and whenever the file has reached <max bytes> (at the end of
# a line; in the middle of one only past twice the size), the files shift:
# <file>.<keep-1> becomes <file>.<keep>, ..., <file> becomes <file>.1, and a
# new <file> is begun; the oldest beyond <keep> goes. So the run before is in
# <file>.1 at a program's start, and a program that prints for days holds at
# most (keep + 1) * max bytes. Nothing read is lost: every byte is written
# as it arrives, until the end of its input (the program and whatever it
# started have closed it); stop signals do not end it before that.
import os
import signal
import sys


def shift(path, keep):
    for n in range(keep - 1, 0, -1):
        older = '%s.%d' % (path, n)
        if os.path.exists(older):
            os.replace(older, '%s.%d' % (path, n + 1))
    if os.path.exists(path):
        if keep > 0:
            os.replace(path, path + '.1')
        else:
            os.remove(path)


def main():
    path, limit, keep = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    limit = max(limit, 1)
    # The room unit's Ctrl-C and the stop of its programs reach this process
    # too: it drains what they still print and ends with its input.
    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, signal.SIG_IGN)
    if os.path.exists(path) and os.path.getsize(path) > 0:
        shift(path, keep)
    out = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_CLOEXEC, 0o644)
    size = 0
    while True:
        try:
            data = os.read(0, 65536)
        except InterruptedError:
            continue
        if not data:
            break
        while data:
            if size + len(data) < limit:
                os.write(out, data)
                size += len(data)
                break
            # The file is full with this chunk: up to its last line end
            # that reaches the limit, then a new file.
            cut = data.find(b'\n', max(0, limit - size - 1))
            if cut < 0 and size + len(data) < 2 * limit:
                os.write(out, data)
                size += len(data)
                break
            if cut < 0 or size + cut + 1 > 2 * limit:
                cut = max(0, 2 * limit - size - 1)
            os.write(out, data[:cut + 1])
            data = data[cut + 1:]
            os.close(out)
            shift(path, keep)
            out = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_CLOEXEC, 0o644)
            size = 0
    os.close(out)


if __name__ == '__main__':
    main()
