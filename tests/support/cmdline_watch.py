#!/usr/bin/python3
# Watches the process list of this network namespace the way any local user
# can (/proc/<pid>/cmdline) and writes every command line it sees, once, to
# a file, one a line (arguments joined by blanks), until it gets SIGTERM;
# then prints "watched <passes> <lines>". The secrets of a run are
# known only once it has made them, so the test looks for them in the file
# afterwards.
#   cmdline_watch.py <output file>
# Prints "watching" once its first pass is done.
import os
import signal
import sys
import time


def namespace(pid):
    try:
        return os.readlink('/proc/%s/ns/net' % pid)
    except OSError:
        return None


def main():
    out = open(sys.argv[1], 'w', buffering=1)
    own = namespace('self')
    seen = set()
    passes = 0
    first = True
    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    while not stop:
        for pid in os.listdir('/proc'):
            if not pid.isdigit():
                continue
            try:
                with open('/proc/%s/cmdline' % pid, 'rb') as f:
                    raw = f.read()
            except OSError:
                continue
            if not raw or raw in seen:
                continue
            if namespace(pid) != own:
                continue
            seen.add(raw)
            line = raw.rstrip(b'\0').replace(b'\0', b' ').replace(b'\n', b' ')
            out.write(line.decode('utf-8', 'replace') + '\n')
        passes += 1
        if first:
            print('watching', flush=True)
            first = False
        # A pass every few milliseconds: a program a command line is given
        # to lives longer (ejabberdctl's about half a second).
        time.sleep(0.005)
    out.close()
    print('watched %d %d' % (passes, len(seen)), flush=True)


if __name__ == '__main__':
    main()
