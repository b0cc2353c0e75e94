/* The bare two-hop relay of api_commands.sh in C: what the same topology
 * costs with no interpreter in it. Listens on an ephemeral loopback port
 * (printed on its first line), takes the room unit's stand-in by its Login
 * record, hands every other record to it with the sender's descriptor in
 * <P7>, and hands each answer (its <P2> names the descriptor) back as
 * "PList|alice|bob\r\n". Ends when its standard input closes. */
#include "bare_net.h"

#include <stdlib.h>
#include <string.h>

#define MAXFD 4096
#define BUFSZ (256 * 1024)

static char *bufs[MAXFD];
static size_t lens[MAXFD];
static int admin = -1;

static void one_record(int fd, char *rec, size_t n)
{
    static char out[BUFSZ + 64];
    rec[n] = '\0';
    if (strstr(rec, "<Cmd>Login</Cmd>")) {
        if (strstr(rec, "<UN>tessaloadmin</UN>"))
            admin = fd;
    } else if (fd == admin) {
        const char *p = strstr(rec, "<P2>");
        if (p) {
            int to = atoi(p + 4);
            if (to > 0 && to < MAXFD)
                send_all(to, "PList|alice|bob\r\n", 17);
        }
    } else if (admin >= 0) {
        const char *p = strstr(rec, "<P7></P7>");
        size_t k = 0;
        if (p) {
            k = (size_t)(p - rec);
            memcpy(out, rec, k);
            k += (size_t)sprintf(out + k, "<P7>%d</P7>", fd);
            size_t rest = n - (size_t)(p - rec) - 9;
            memcpy(out + k, p + 9, rest);
            k += rest;
        } else {
            memcpy(out, rec, n);
            k = n;
        }
        memcpy(out + k, "</P>\r\n", 6);
        send_all(admin, out, k + 6);
    }
}

int main(void)
{
    int srv = listen_loopback(128);
    if (srv < 0)
        return 1;
    int ep = watch_listener(srv);
    struct epoll_event evs[64];
    for (;;) {
        int n = epoll_wait(ep, evs, 64, -1);
        for (int i = 0; i < n; ++i) {
            int fd = evs[i].data.fd;
            if (fd == 0)
                return 0; /* the bench ended */
            if (fd == srv) {
                int c = accept_into(ep, srv, MAXFD);
                if (c < 0)
                    continue;
                if (!bufs[c])
                    bufs[c] = malloc(BUFSZ + 1);
                lens[c] = 0;
                continue;
            }
            ssize_t k = recv(fd, bufs[fd] + lens[fd], BUFSZ - lens[fd], 0);
            if (k <= 0) {
                epoll_ctl(ep, EPOLL_CTL_DEL, fd, NULL);
                close(fd);
                if (fd == admin)
                    admin = -1;
                continue;
            }
            lens[fd] += (size_t)k;
            char *start = bufs[fd], *end;
            bufs[fd][lens[fd]] = '\0';
            while ((end = strstr(start, "</P>")) != NULL) {
                char saved = *end;
                one_record(fd, start, (size_t)(end - start));
                *end = saved;
                start = end + 4;
            }
            lens[fd] -= (size_t)(start - bufs[fd]);
            memmove(bufs[fd], start, lens[fd]);
        }
    }
}
