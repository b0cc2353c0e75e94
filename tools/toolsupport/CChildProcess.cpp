#include "CChildProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

void CChildProcess::setupChildProcess()
{
    // Runs in the child between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may already be gone by now.
    if (::getppid() == 1)
        ::_exit(1);
}
