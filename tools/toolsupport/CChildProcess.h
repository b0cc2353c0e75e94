#ifndef CCHILDPROCESS_H
#define CCHILDPROCESS_H

#include <QProcess>

// A QProcess whose child is killed when this process dies. The client ends
// its outside programs with "killall -9", which gives them no chance to end
// their own children (ffmpeg, the audio sender); the kernel does it instead
// (PR_SET_PDEATHSIG).
class CChildProcess : public QProcess
{
    Q_OBJECT
public:
    using QProcess::QProcess;

protected:
    void setupChildProcess() override;
};

#endif
