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
