/* Linked into every program of the sanitizer build (-DTESSALO_SANITIZE=ON)
 * only. The room unit's programs end on SIGTERM, its default action, so the
 * leak check LeakSanitizer runs at exit never runs for them. With
 * TESSALO_LEAK_CHECK_ON_TERM set in its environment (the tests that run the
 * room unit set it), a program's first SIGTERM runs the leak check on the
 * living process instead: what its globals, stacks and registers still reach
 * is not a leak then, so a block reported is one nothing points to any more.
 * Then the signal ends the process as it would have.
 *
 * The check cannot run in the signal handler (it takes the allocator's
 * locks), so the handler wakes a thread of its own that runs it. */
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <sanitizer/lsan_interface.h>

static int gaWake[2] = {-1, -1};
static pid_t gnOwner;

static void endBySigterm(void)
{
    signal(SIGTERM, SIG_DFL);
    kill(getpid(), SIGTERM);
}

static void onSigterm(int nSignal)
{
    (void)nSignal;
    /* A child between its fork and its exec has no checking thread. */
    if (getpid() != gnOwner) {
        endBySigterm();
        return;
    }
    char c = 0;
    if (write(gaWake[1], &c, 1) != 1)
        endBySigterm();
}

static void *checkOnWake(void *pArg)
{
    (void)pArg;
    char c;
    while (read(gaWake[0], &c, 1) != 1) {
    }
    __lsan_do_recoverable_leak_check();
    endBySigterm();
    return NULL;
}

__attribute__((constructor)) static void installLeakCheckOnTerm(void)
{
    const char *pszOn = getenv("TESSALO_LEAK_CHECK_ON_TERM");
    if (!pszOn || !*pszOn)
        return;
    if (pipe2(gaWake, O_CLOEXEC) != 0)
        return;
    gnOwner = getpid();
    pthread_attr_t oAttr;
    pthread_attr_init(&oAttr);
    pthread_attr_setdetachstate(&oAttr, PTHREAD_CREATE_DETACHED);
    pthread_t oThread;
    const int nStarted = pthread_create(&oThread, &oAttr, checkOnWake, NULL);
    pthread_attr_destroy(&oAttr);
    if (nStarted != 0)
        return;
    struct sigaction oAction = {0};
    oAction.sa_handler = onSigterm;
    sigemptyset(&oAction.sa_mask);
    oAction.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &oAction, NULL);
}
