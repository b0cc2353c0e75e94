#include "CChildProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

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
    // Runs in the child between fork and exec. SIGKILL: the parent that dies
    // this way gives nobody a chance to tidy up, and a child that ignored
    // SIGTERM would stay.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may already be gone by now (the child was then handed to
    // init or a subreaper).
    if (qint64(::getppid()) != mnParentPid)
        ::_exit(1);
}
