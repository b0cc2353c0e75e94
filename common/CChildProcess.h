#ifndef CCHILDPROCESS_H
#define CCHILDPROCESS_H

#include <QCoreApplication>
#include <QProcess>

// A QProcess for every outside program a program of the unit starts: the
// child ends with its parent.
// - When the parent dies without tidying up (SIGKILL, "killall -9", a crash,
//   its X server gone), the kernel kills the child (PR_SET_PDEATHSIG), so no
//   file relay or encoder is left running with no parent.
// - When the object goes while the child runs, the child is asked to end
//   (SIGTERM) and killed when it has not ended in time; a plain QProcess
//   kills at once and warns "Destroyed while process ... is still running".
class CChildProcess : public QProcess
{
    Q_OBJECT
public:
    using QProcess::QProcess;
    ~CChildProcess() override;

    // Ends a running process: SIGTERM, then SIGKILL after nGraceMs.
    static void stop(QProcess *pProcess, int nGraceMs = 3000);

protected:
    void setupChildProcess() override;

private:
    // Taken before the fork: the child compares it with its parent after.
    const qint64 mnParentPid = QCoreApplication::applicationPid();
};

#endif
