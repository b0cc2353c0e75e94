"""Helpers the bench scripts' Python parts share."""


def rss_kib(pid):
    """Resident memory of process pid in KiB (0 when it has gone)."""
    try:
        with open("/proc/%d/status" % int(pid)) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


class ScreenPatch:
    """A square of an X screen read back from the X server (XGetSubImage on
    the root window, through libX11 with ctypes): what is on the screen
    there, whichever program drew it."""

    def __init__(self, display, x, y, size=32):
        import ctypes
        self._ctypes = ctypes
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        args = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                ctypes.c_ulong, ctypes.c_int]
        x11.XGetImage.restype = ctypes.c_void_p
        x11.XGetImage.argtypes = args
        x11.XGetSubImage.restype = ctypes.c_void_p
        x11.XGetSubImage.argtypes = args + [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCreateSimpleWindow.restype = ctypes.c_ulong
        x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                            ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                            ctypes.c_ulong]
        x11.XMapRaised.argtypes = x11.XUnmapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        # An X error (a window going while it is read) is no reason to end.
        self._on_error = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)(lambda d, e: 0)
        x11.XSetErrorHandler(self._on_error)
        self._x11 = x11
        self._dpy = x11.XOpenDisplay(display.encode())
        if not self._dpy:
            raise SystemExit("cannot open display %s" % display)
        self._root = x11.XDefaultRootWindow(self._dpy)
        self._area = (x, y, size, size)
        z_pixmap, all_planes = 2, 0xFFFFFFFF
        self._image = x11.XGetImage(self._dpy, self._root, x, y, size, size, all_planes, z_pixmap)
        if not self._image:
            raise SystemExit("cannot read the screen of %s" % display)

        # The head of Xlib's XImage: width, height, xoffset, format, data,
        # byte_order, bitmap_unit, bitmap_bit_order, bitmap_pad, depth,
        # bytes_per_line, bits_per_pixel.
        class Head(ctypes.Structure):
            _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                        ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                        ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                        ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                        ("bits_per_pixel", ctypes.c_int)]
        self._head = Head.from_address(self._image)
        if self._head.bits_per_pixel != 32 or self._head.byte_order != 0:
            raise SystemExit("the screen of %s is not 32 bits per pixel, least significant byte first" % display)

    def mean_rgb(self):
        """The mean red, green and blue (0-255) of the square now."""
        x, y, w, h = self._area
        self._x11.XGetSubImage(self._dpy, self._root, x, y, w, h, 0xFFFFFFFF, 2, self._image, 0, 0)
        data = self._ctypes.string_at(self._head.data, self._head.bytes_per_line * h)
        n = w * h
        return sum(data[2::4]) / n, sum(data[1::4]) / n, sum(data[0::4]) / n

    def full_screen_window(self):
        """A black window over the whole screen, not yet shown; its id, for
        a player that draws into a window it is given."""
        x11 = self._x11
        win = x11.XCreateSimpleWindow(self._dpy, self._root, 0, 0, x11.XDisplayWidth(self._dpy, 0),
                                      x11.XDisplayHeight(self._dpy, 0), 0, 0, 0)
        x11.XSync(self._dpy, 0)
        return win

    def show_window(self, win, shown=True):
        """Shows the window on top of the others, or hides it. (A window
        shown again keeps its place among the others unless raised: without
        a window manager, one left on top would cover a player's window that
        is shown later.)"""
        if shown:
            self._x11.XMapRaised(self._dpy, win)
        else:
            self._x11.XUnmapWindow(self._dpy, win)
        self._x11.XSync(self._dpy, 0)

    def close(self):
        if self._dpy:
            self._x11.XCloseDisplay(self._dpy)
            self._dpy = None


def cpu_seconds(pid):
    """User + system processor time of process pid so far, in seconds: from
    the process's own CPU clock (nanoseconds; /proc counts only in clock
    ticks, 10 ms here, too coarse for short slices), else from /proc."""
    import ctypes
    import os
    import time
    try:
        # The kernel's CPU clock of another process: ~pid << 3 | CPUCLOCK_SCHED.
        return time.clock_gettime(ctypes.c_int32((~int(pid) << 3) | 2).value)
    except OSError:
        pass
    with open("/proc/%d/stat" % int(pid)) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def wait_quiet(pid, settle=0.2, limit=10.0):
    """Waits at least settle seconds and until process pid has gone quiet
    (under 2% of a processor over 100 ms), at most limit seconds: what it
    still does for what came before (new connections, windows to draw) is
    then no part of what is timed next."""
    import time

    end = time.perf_counter() + limit
    time.sleep(settle)
    while time.perf_counter() < end:
        cpu = cpu_seconds(pid)
        time.sleep(0.1)
        if cpu_seconds(pid) - cpu < 0.002:
            return


# The longest a bench waits for a server's answer before it gives up.
WAIT_LIMIT_S = 60


def _connections(port, count, login, settle, pid=None):
    """count connections to port, each having sent login (when given) and
    had whatever it answered read off; blocking sockets. With pid, waits
    for the server to go quiet after the logins."""
    import socket
    import time

    socks = []
    for _ in range(count):
        try:
            s = socket.create_connection(("127.0.0.1", port), timeout=WAIT_LIMIT_S)
        except OSError as e:
            raise SystemExit("cannot connect to port %d (connection %d of %d): %s" % (port, len(socks) + 1, count, e))
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if login:
            s.sendall(login)
        socks.append(s)
    # What a login answers is no command's reply.
    if pid:
        wait_quiet(pid, settle)
    else:
        time.sleep(settle)
    for s in socks:
        s.setblocking(False)
        try:
            while s.recv(65536):
                pass
        except BlockingIOError:
            pass
        s.settimeout(WAIT_LIMIT_S)
    return socks


def all_busy(port, pid, request, reply_done, conns, commands, login=None, settle=0.2):
    """conns connections with one command outstanding on each, commands in
    all: the rate and the server's processor time per command (process pid)
    over the commands only. reply_done as for busy_among_idle."""
    import selectors
    import time

    socks = _connections(port, conns, login, settle, pid)
    sel = selectors.DefaultSelector()
    buf = {}
    for s in socks:
        s.setblocking(False)
        buf[s] = b""
        sel.register(s, selectors.EVENT_READ)
    sent = done = 0
    cpu = cpu_seconds(pid)
    start = time.perf_counter()
    for s in socks:
        if sent < commands:
            s.send(request)
            sent += 1
    last = time.perf_counter()
    while done < commands:
        ready = sel.select(5)
        if not ready and time.perf_counter() - last > WAIT_LIMIT_S:
            raise SystemExit("no reply from port %d for %d s (%d of %d commands answered, %d connections)"
                             % (port, WAIT_LIMIT_S, done, commands, conns))
        if ready:
            last = time.perf_counter()
        for key, _ in ready:
            s = key.fileobj
            data = s.recv(65536)
            if not data:
                raise SystemExit("connection closed")
            buf[s] += data
            while True:
                n = reply_done(buf[s])
                if n <= 0:
                    break
                buf[s] = buf[s][n:]
                done += 1
                if sent < commands:
                    s.send(request)
                    sent += 1
    elapsed = time.perf_counter() - start
    cpu = cpu_seconds(pid) - cpu
    for s in socks:
        s.close()
    return commands / elapsed, 1e6 * cpu / commands


def busy_among_idle(port, pid, request, reply_done, open_count, commands, login=None, busy_login=None,
                    idle_request=None):
    """Round trips of one busy connection (logged in with busy_login, else
    login) while open_count - 1 others stay open and silent (each has logged
    in and had one command answered, idle_request or else request, as a
    connected client between its commands): the rate and the server's
    processor time per command (process pid) over the busy stretch only.
    reply_done(buffer) gives the length of the first whole reply in buffer,
    0 while none is complete."""
    import socket

    idle = _connections(port, open_count - 1, login, 0.2)
    for s in idle:
        s.sendall(idle_request or request)
        buf = b""
        while reply_done(buf) <= 0:
            try:
                data = s.recv(65536)
            except socket.timeout:
                raise SystemExit("no reply from port %d within %d s to an idle connection's command" % (port, WAIT_LIMIT_S))
            if not data:
                raise SystemExit("connection closed")
            buf += data
    try:
        return all_busy(port, pid, request, reply_done, 1, commands, busy_login or login)
    finally:
        for s in idle:
            s.close()


def busy_among_idle_rows(label, port, pid, request, reply_done, commands, login=None, busy_login=None,
                         idle_request=None, slices=5):
    """Prints one busy connection among 50 and among 200 open ones (slices of
    the two taking turns, so the machine's load meets both alike) and the
    growth of the server's processor time per command; returns it."""
    done = {50: [0.0, 0.0], 200: [0.0, 0.0]}
    for _ in range(slices):
        for n in (50, 200):
            rate, us = busy_among_idle(port, pid, request, reply_done, n, commands // slices, login, busy_login,
                                       idle_request)
            done[n][0] += (commands // slices) / rate
            done[n][1] += us / slices
    for n in (50, 200):
        print("%-44s %10.0f/s   (server %.1f us per command)"
              % ("%s, 1 busy among %d open" % (label, n), (commands // slices) * slices / done[n][0], done[n][1]))
    growth = done[200][1] / done[50][1]
    print("server time per command, 1 busy among 200 / among 50 open, %s: %.2f (goal: at most 1.2)" % (label, growth))
    return growth
