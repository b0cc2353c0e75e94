/* The bare pointer server of mouse_commands.sh: what serving the pointer
 * records costs with nothing but the work itself. One thread, one epoll
 * set, one Xlib connection: it cuts the same records from each connection
 * ("<CMD>...</CMD>", "-" filler between them), answers a handshake ("R")
 * with the desktop size as NUVMouseServer does, acknowledges every record
 * with "\r\n", and makes the X calls the records ask for: each connection
 * has a small window of its own (made at its first move or show; 32 bits
 * with alpha and no background, as the overlay's) that a
 * move ("M") moves; "MH"/"MS" unmap and map it; the clicks, the drag and
 * the right-click mode warp the real pointer and press buttons, the wheel
 * and the keys press keys, all through XTest; as a toolkit does, a move
 * to where the window is, or a show of a shown one, asks the X server
 * nothing. Output is flushed once per wake-up. Listens on an ephemeral loopback port (printed on its first
 * line); ends when its standard input closes.
 *
 *   cc -O2 -o bare_mouse bench/bare_mouse.c -lX11 -lXtst
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "bare_net.h"

#include <stdlib.h>
#include <string.h>

#define MAXFD 4096
#define BUFSZ 4096

struct conn {
    char buf[BUFSZ + 1];
    size_t len;
    Window win;
    int x, y;
    int mapped;
    int down, right; /* a drag held, the right-click mode */
};

static struct conn *conns[MAXFD];
static Display *dpy;
static Window root;
static int width, height;
static XVisualInfo argb;
static Colormap argb_map;

static int no_error(Display *d, XErrorEvent *e)
{
    (void)d;
    (void)e;
    return 0;
}

/* The text of <tag>...</tag> in rec, copied into out (empty when absent). */
static void field(const char *rec, const char *tag, char *out, size_t size)
{
    char open[8], close[8];
    snprintf(open, sizeof open, "<%s>", tag);
    snprintf(close, sizeof close, "</%s>", tag);
    out[0] = '\0';
    const char *a = strstr(rec, open);
    if (!a)
        return;
    a += strlen(open);
    const char *b = strstr(a, close);
    if (!b)
        return;
    size_t n = (size_t)(b - a) < size - 1 ? (size_t)(b - a) : size - 1;
    memcpy(out, a, n);
    out[n] = '\0';
}

static void show(struct conn *c, int shown)
{
    if (!c->win) {
        if (!shown)
            return;
        /* As the overlay's: 32 bits with alpha, no background for the
         * X server to paint. */
        XSetWindowAttributes at = {.override_redirect = True,
                                   .event_mask = StructureNotifyMask | ExposureMask,
                                   .background_pixmap = None,
                                   .border_pixel = 0,
                                   .colormap = argb_map};
        c->x = width / 2;
        c->y = height - 100;
        c->win = XCreateWindow(dpy, root, c->x, c->y, 100, 50, 0, argb.depth, InputOutput, argb.visual,
                               CWOverrideRedirect | CWEventMask | CWBackPixmap | CWBorderPixel | CWColormap, &at);
    }
    /* As a toolkit does: no request for what the window is already. */
    if (shown == c->mapped)
        return;
    c->mapped = shown;
    if (shown)
        XMapRaised(dpy, c->win);
    else
        XUnmapWindow(dpy, c->win);
}

static void warp(int x, int y)
{
    XWarpPointer(dpy, None, root, 0, 0, 0, 0, x, y);
}

static void button(struct conn *c, int which, int press)
{
    if (press)
        warp(c->x - 2, c->y - 2);
    XTestFakeButtonEvent(dpy, (unsigned)which, press ? True : False, 0);
}

static void key(KeyCode code, int press)
{
    XTestGrabControl(dpy, True);
    XTestFakeKeyEvent(dpy, code, press ? True : False, 0);
    XSync(dpy, False);
    XTestGrabControl(dpy, False);
}

static void one_record(int fd, struct conn *c, const char *rec)
{
    char t[16], k[32], xs[32], ys[32];
    field(rec, "T", t, sizeof t);
    field(rec, "K", k, sizeof k);
    field(rec, "X", xs, sizeof xs);
    field(rec, "Y", ys, sizeof ys);
    if (!strcmp(t, "M")) {
        double x = atof(xs), y = atof(ys);
        int to_x = x > width ? width : x < 0 ? 0 : (int)x;
        int to_y = y > height ? height : y < 0 ? 0 : (int)y;
        int made = c->win != 0;
        show(c, !c->right);
        if (!made || to_x != c->x || to_y != c->y) {
            c->x = to_x;
            c->y = to_y;
            if (c->win)
                XMoveWindow(dpy, c->win, c->x, c->y);
        }
        if (c->right || c->down)
            warp(c->x - 2, c->y - 2);
    } else if (!strcmp(t, "R")) {
        char reply[128];
        int n = snprintf(reply, sizeof reply, "<CMD I=\"R\"><T>\"R\"</T><K></K><X>%d</X><Y>%d</Y></CMD>\n", width,
                         height);
        send_all(fd, reply, (size_t)n);
    } else if (!strcmp(t, "T")) {
        button(c, 1, 1);
        button(c, 1, 0);
        c->right = 0;
        show(c, 1);
    } else if (!strcmp(t, "MR")) {
        show(c, 0);
        button(c, 3, 1);
        button(c, 3, 0);
        c->right = 1;
    } else if (!strcmp(t, "MRR")) {
        c->down = c->right = 0;
        button(c, 1, 0);
        show(c, 1);
    } else if (!strcmp(t, "DD")) {
        for (int i = 0; i < 2; ++i) {
            button(c, 1, 1);
            button(c, 1, 0);
        }
        show(c, 1);
    } else if (!strcmp(t, "MD")) {
        button(c, 1, 1);
        c->down = 1;
    } else if (!strcmp(t, "W")) {
        KeyCode code = XKeysymToKeycode(dpy, atof(k) >= 0 ? XK_Prior : XK_Next);
        XTestFakeKeyEvent(dpy, code, True, 0);
        XTestFakeKeyEvent(dpy, code, False, 0);
    } else if (!strcmp(t, "KD") || !strcmp(t, "KU")) {
        KeyCode code = XKeysymToKeycode(dpy, (KeySym)atol(k));
        if (code)
            key(code, t[1] == 'D');
    } else if (!strcmp(t, "MH")) {
        show(c, 0);
    } else if (!strcmp(t, "MS")) {
        show(c, 1);
    }
    send_all(fd, "\r\n", 2);
}

static void drop(int ep, int fd)
{
    epoll_ctl(ep, EPOLL_CTL_DEL, fd, NULL);
    close(fd);
    if (conns[fd]->win)
        XDestroyWindow(dpy, conns[fd]->win);
    free(conns[fd]);
    conns[fd] = NULL;
}

int main(void)
{
    dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "bare_mouse: cannot open the X display\n");
        return 1;
    }
    XSetErrorHandler(no_error);
    root = DefaultRootWindow(dpy);
    width = DisplayWidth(dpy, DefaultScreen(dpy));
    height = DisplayHeight(dpy, DefaultScreen(dpy));
    if (!XMatchVisualInfo(dpy, DefaultScreen(dpy), 32, TrueColor, &argb)) {
        fprintf(stderr, "bare_mouse: the X display has no 32-bit visual\n");
        return 1;
    }
    argb_map = XCreateColormap(dpy, root, argb.visual, AllocNone);

    int srv = listen_loopback(1024);
    if (srv < 0)
        return 1;
    int ep = watch_listener(srv), xfd = ConnectionNumber(dpy);
    struct epoll_event ev = {.events = EPOLLIN, .data.fd = xfd};
    epoll_ctl(ep, EPOLL_CTL_ADD, xfd, &ev);
    struct epoll_event evs[64];
    for (;;) {
        int n = epoll_wait(ep, evs, 64, -1);
        for (int i = 0; i < n; ++i) {
            int fd = evs[i].data.fd;
            if (fd == 0)
                return 0; /* the bench ended */
            if (fd == xfd)
                continue; /* read below */
            if (fd == srv) {
                int c = accept_into(ep, srv, MAXFD);
                if (c >= 0)
                    conns[c] = calloc(1, sizeof(struct conn));
                continue;
            }
            struct conn *c = conns[fd];
            ssize_t k = recv(fd, c->buf + c->len, BUFSZ - c->len, 0);
            if (k <= 0) {
                drop(ep, fd);
                continue;
            }
            c->len += (size_t)k;
            c->buf[c->len] = '\0';
            char *start = c->buf, *end;
            while ((start = strstr(start, "<CMD")) != NULL && (end = strstr(start, "</CMD>")) != NULL) {
                end += 6;
                char saved = *end;
                *end = '\0';
                one_record(fd, c, start);
                *end = saved;
                start = end;
            }
            if (!start) /* only filler is left */
                c->len = 0;
            else {
                c->len -= (size_t)(start - c->buf);
                memmove(c->buf, start, c->len);
            }
            if (c->len == BUFSZ) /* no record ends in a full buffer */
                c->len = 0;
        }
        /* The X server's answers (window events) are read as a toolkit
         * would, and everything the records asked for goes out at once. */
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
        }
        XFlush(dpy);
    }
}
