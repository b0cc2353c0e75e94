#ifndef HOSTILEPEER_H
#define HOSTILEPEER_H

// The hostile peer of the server tests: tests/support/hostile_peer.py in a
// process of its own (plain sockets, from an address of its own, 127.0.0.2
// unless told), which dies with the test. Each call waits for the line that
// answers it.

#include "TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>

#include <csignal>
#include <sys/prctl.h>

// A program the test starts itself that dies with the test.
class DyingChild : public QProcess
{
protected:
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

// Starts build/bin/<name> as TestEnv::startProgram does, under a descriptor
// limit of its own (prlimit: the test's own limit stays as it is).
inline DyingChild *startWithDescriptorLimit(TestEnv &oEnv, const QString &strName, const QStringList &lstArgs,
                                            int nSoft, int nHard)
{
    auto *pChild = new DyingChild;
    pChild->setProcessEnvironment(oEnv.environment());
    pChild->setWorkingDirectory(oEnv.home());
    pChild->setProcessChannelMode(QProcess::ForwardedChannels);
    pChild->start(QStringLiteral("prlimit"),
                  QStringList{QStringLiteral("--nofile=%1:%2").arg(nSoft).arg(nHard), QStringLiteral("--"),
                              TestEnv::binDir() + QLatin1Char('/') + strName}
                      + lstArgs);
    pChild->waitForStarted(5000);
    return pChild;
}

class HostilePeer : public QProcess
{
public:
    HostilePeer() { setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    ~HostilePeer() override
    {
        if (state() != QProcess::NotRunning) {
            closeWriteChannel();
            if (!waitForFinished(5000)) {
                kill();
                waitForFinished(5000);
            }
        }
    }

    // Starts hostile_peer.py with these arguments; the first line it prints
    // ("held K", "flooded K", "burst K") gives K, -1 when none came.
    int run(const QStringList &lstArgs, int nTimeoutMs = 60000)
    {
        start(QStringLiteral("/usr/bin/python3"),
              QStringList{TestEnv::sourceDir() + QStringLiteral("/tests/support/hostile_peer.py")} + lstArgs);
        if (!waitForStarted(5000))
            return -1;
        return number(nTimeoutMs);
    }
    // Starts hostile_peer.py with these arguments ("ask ..."); its first
    // line ("answer HEX", "closed", "silent"), "" when none came.
    QString firstLine(const QStringList &lstArgs, int nTimeoutMs = 60000)
    {
        start(QStringLiteral("/usr/bin/python3"),
              QStringList{TestEnv::sourceDir() + QStringLiteral("/tests/support/hostile_peer.py")} + lstArgs);
        if (!waitForStarted(5000))
            return QString();
        QElapsedTimer oTimer;
        oTimer.start();
        while (!canReadLine()) {
            if (state() == QProcess::NotRunning || oTimer.elapsed() > nTimeoutMs)
                return QString();
            waitForReadyRead(200);
        }
        return QString::fromLatin1(readLine().trimmed());
    }
    // "count": connections the server has not closed.
    int openCount()
    {
        write("count\n");
        return number(10000);
    }
    // "reset": resets every connection held.
    int resetAll()
    {
        write("reset\n");
        return number(10000);
    }

    static QString hex(const QByteArray &ba) { return QString::fromLatin1(ba.toHex()); }
    // "hold": nEach connections from each of nAddresses addresses, strFrom
    // and those after it.
    static QStringList holdArgs(const QString &strFrom, quint16 nPort, int nEach, int nAddresses = 1)
    {
        QStringList lstArgs{QStringLiteral("hold"), QStringLiteral("--bind"), strFrom, QStringLiteral("--port"),
                            QString::number(nPort), QStringLiteral("--count"), QString::number(nEach)};
        if (nAddresses > 1)
            lstArgs << QStringLiteral("--addresses") << QString::number(nAddresses);
        return lstArgs;
    }

protected:
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }

private:
    int number(int nTimeoutMs)
    {
        QElapsedTimer oTimer;
        oTimer.start();
        while (!canReadLine()) {
            if (state() == QProcess::NotRunning || oTimer.elapsed() > nTimeoutMs)
                return -1;
            waitForReadyRead(200);
        }
        const QList<QByteArray> lstWords = readLine().trimmed().split(' ');
        bool bOk = false;
        const int n = lstWords.value(1).toInt(&bOk);
        return bOk ? n : -1;
    }
};

// Resident memory (kB) and open descriptors of a process.
inline qint64 residentKb(qint64 nPid)
{
    QFile oStatus(QStringLiteral("/proc/%1/status").arg(nPid));
    if (!oStatus.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &baLine : oStatus.readAll().split('\n'))
        if (baLine.startsWith("VmRSS:"))
            return baLine.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline int descriptorCount(qint64 nPid)
{
    return QDir(QStringLiteral("/proc/%1/fd").arg(nPid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System).size();
}

#endif
