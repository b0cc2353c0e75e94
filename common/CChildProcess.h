#ifndef CCHILDPROCESS_H
#define CCHILDPROCESS_H

#include <QProcess>

// A QProcess for every outside program a program of the unit starts: the
// child ends with its parent.
// - When the parent dies without tidying up (SIGKILL, "killall -9", a crash,
//   its X server gone), the kernel kills the child (PR_SET_PDEATHSIG), so no
//   file relay or encoder is left running with no parent. This holds from
//   the fork on: Qt's child first waits for a go-ahead from its parent, and
//   a parent killed before it gives one would leave the child waiting for
//   ever (a copy of the parent program, never reaching its own program).
// - When the object goes while the child runs, the child is asked to end
//   (SIGTERM) and killed when it has not ended in time; a plain QProcess
//   kills at once and warns "Destroyed while process ... is still running".
class CChildProcess : public QProcess
{
    Q_OBJECT
public:
    explicit CChildProcess(QObject *pParent = nullptr);
    ~CChildProcess() override;

    // Ends a running process: SIGTERM, then SIGKILL after nGraceMs.
    static void stop(QProcess *pProcess, int nGraceMs = 3000);

    // The child of the next start() keeps nFd (a descriptor of this process
    // that is closed on exec) open under its own number; no other program
    // this process starts gets it. -1: none.
    void passDescriptor(int nFd) { mnPassed = nFd; }

protected:
    void setupChildProcess() override;

private:
    int mnPassed = -1;
};

#endif
