#include "CChildProcess.h"

#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// The pid of the process that is about to fork a CChildProcess's child on
// this thread, 0 otherwise. Set when the object enters Starting, which Qt
// reports just before its fork; the fork's hooks below read and clear it, so
// only that one fork is touched (a detached start or another library's fork
// keeps its own rules).
thread_local pid_t tnForkingParent = 0;

// In the child between fork and exec: only async-signal-safe calls.
// SIGKILL: the parent that dies this way gives nobody a chance to tidy up,
// and a child that ignored SIGTERM would stay.
void holdDeathSignal(pid_t nParent)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may already be gone by now (the child was then handed to
    // init or a subreaper, and no death signal will come).
    if (::getppid() != nParent)
        ::_exit(1);
}

// Runs inside fork() in the child, before Qt's child waits for its parent's
// go-ahead: from here on the parent's death ends the child.
void atForkChild()
{
    const pid_t nParent = tnForkingParent;
    tnForkingParent = 0;
    if (nParent)
        holdDeathSignal(nParent);
}

void atForkParent()
{
    tnForkingParent = 0;
}

void installForkHooks()
{
    static std::once_flag sOnce;
    std::call_once(sOnce, [] { ::pthread_atfork(nullptr, atForkParent, atForkChild); });
}

} // namespace

CChildProcess::CChildProcess(QObject *pParent)
    : QProcess(pParent)
{
    installForkHooks();
    // Emitted on the thread that calls start(), before the fork.
    connect(this, &QProcess::stateChanged, this, [](QProcess::ProcessState eState) {
        tnForkingParent = eState == QProcess::Starting ? ::getpid() : 0;
    }, Qt::DirectConnection);
}

CChildProcess::~CChildProcess()
{
    stop(this);
}

void CChildProcess::stop(QProcess *pProcess, int nGraceMs)
{
    if (!pProcess || pProcess->state() == QProcess::NotRunning)
        return;
    pProcess->terminate();
    if (!pProcess->waitForFinished(nGraceMs)) {
        pProcess->kill();
        pProcess->waitForFinished(1000);
    }
}

void CChildProcess::setupChildProcess()
{
    // Runs in the child just before exec. The fork hook has set the death
    // signal already and cleared the mark; a fork that ran no hooks (a raw
    // clone) still holds it and gets the death signal here.
    atForkChild();
    if (mnPassed >= 0)
        ::fcntl(mnPassed, F_SETFD, 0);
}
