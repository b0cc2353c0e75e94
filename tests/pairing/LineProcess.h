#ifndef LINEPROCESS_H
#define LINEPROCESS_H

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QtTest>

// A program of the pairing tests whose output lines the test waits on.
class LineProcess : public QProcess
{
public:
    static const int knWaitMs = 30000;
    QStringList mlstLines;

    QStringList lines()
    {
        mbaPending += readAllStandardOutput();
        int nEnd;
        while ((nEnd = mbaPending.indexOf('\n')) >= 0) {
            mlstLines << QString::fromUtf8(mbaPending.left(nEnd));
            mbaPending.remove(0, nEnd + 1);
        }
        return mlstLines;
    }
    // The index of the first line from index nFrom on that starts with one
    // of lstPrefixes; -1 when none came in time.
    int waitIndex(const QStringList &lstPrefixes, int nFrom = 0, int nTimeoutMs = knWaitMs)
    {
        QElapsedTimer oClock;
        oClock.start();
        do {
            const QStringList lst = lines();
            for (int i = nFrom; i < lst.size(); ++i)
                for (const QString &strPrefix : lstPrefixes)
                    if (lst.at(i).startsWith(strPrefix))
                        return i;
            QTest::qWait(50);
        } while (oClock.elapsed() < nTimeoutMs && state() == QProcess::Running);
        qWarning() << program() << "said" << lines();
        return -1;
    }
    // The first line from index nFrom on that starts with strPrefix; "" when
    // none came in time.
    QString waitFor(const QString &strPrefix, int nFrom = 0, int nTimeoutMs = knWaitMs)
    {
        const int nAt = waitIndex({strPrefix}, nFrom, nTimeoutMs);
        return nAt < 0 ? QString() : mlstLines.at(nAt);
    }
    void stop()
    {
        if (state() == QProcess::NotRunning)
            return;
        terminate();
        if (!waitForFinished(10000)) {
            kill();
            waitForFinished(5000);
        }
    }

private:
    QByteArray mbaPending;
};

#endif
