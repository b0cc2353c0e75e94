/* What the bare C servers of the benches (bare_relay.c, bare_mouse.c) share:
 * a listener on an ephemeral loopback port, whose number goes to standard
 * output as the first line; an epoll set that watches it and standard input
 * (the bench closes that to end the server); accepting a connection for the
 * set; and a blocking write of a whole reply. */
#ifndef BARE_NET_H
#define BARE_NET_H

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <stdio.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

static void send_all(int fd, const char *p, size_t n)
{
    while (n > 0) {
        ssize_t k = send(fd, p, n, MSG_NOSIGNAL);
        if (k <= 0)
            return;
        p += k;
        n -= (size_t)k;
    }
}

/* The listener, its port printed; -1 when it cannot listen. */
static int listen_loopback(int backlog)
{
    int srv = socket(AF_INET, SOCK_STREAM, 0), one = 1;
    setsockopt(srv, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    struct sockaddr_in a = {.sin_family = AF_INET, .sin_addr.s_addr = htonl(INADDR_LOOPBACK)};
    socklen_t al = sizeof a;
    if (bind(srv, (struct sockaddr *)&a, sizeof a) || listen(srv, backlog) || getsockname(srv, (struct sockaddr *)&a, &al))
        return -1;
    printf("%d\n", ntohs(a.sin_port));
    fflush(stdout);
    return srv;
}

/* An epoll set with srv and standard input in it. */
static int watch_listener(int srv)
{
    int ep = epoll_create1(0);
    struct epoll_event ev = {.events = EPOLLIN, .data.fd = srv};
    epoll_ctl(ep, EPOLL_CTL_ADD, srv, &ev);
    ev.data.fd = 0;
    epoll_ctl(ep, EPOLL_CTL_ADD, 0, &ev);
    return ep;
}

/* Accepts one connection into the set (no delay on its replies); its
 * descriptor, or -1 when there was none or it is maxfd or above. */
static int accept_into(int ep, int srv, int maxfd)
{
    int c = accept(srv, NULL, NULL), one = 1;
    if (c < 0 || c >= maxfd) {
        if (c >= 0)
            close(c);
        return -1;
    }
    setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    struct epoll_event ev = {.events = EPOLLIN, .data.fd = c};
    epoll_ctl(ep, EPOLL_CTL_ADD, c, &ev);
    return c;
}

#endif
