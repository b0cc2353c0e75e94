#ifndef PAIRINGPROGRAMS_H
#define PAIRINGPROGRAMS_H

// The programs of the pairing tests that run two units: their output lines,
// the pairing master, the files the tests share.

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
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
            // (Still starting counts: "ip netns exec" takes a while to
            // become the program on a busy machine.)
        } while (oClock.elapsed() < nTimeoutMs && state() != QProcess::NotRunning);
        qWarning() << program() << arguments() << "gave up waiting" << oClock.elapsed() / 1000 << "s for a line"
                   << lstPrefixes << (state() == QProcess::NotRunning ? "(it ended)" : "(still running)") << "; it said"
                   << lines();
        return -1;
    }
    // The first line from index nFrom on that matches oPattern whole; ""
    // when none came in time.
    QString waitMatching(const QRegularExpression &oPattern, int nFrom = 0, int nTimeoutMs = knWaitMs)
    {
        QElapsedTimer oClock;
        oClock.start();
        do {
            const QStringList lst = lines();
            for (int i = nFrom; i < lst.size(); ++i)
                if (oPattern.match(lst.at(i)).hasMatch())
                    return lst.at(i);
            QTest::qWait(50);
        } while (oClock.elapsed() < nTimeoutMs && state() != QProcess::NotRunning);
        qWarning() << program() << arguments() << "gave up waiting" << oClock.elapsed() / 1000
                   << "s for a line like" << oPattern.pattern()
                   << (state() == QProcess::NotRunning ? "(it ended)" : "(still running)") << "; it said" << lines();
        return QString();
    }
    // The first line from index nFrom on that starts with strPrefix; "" when
    // none came in time.
    QString waitFor(const QString &strPrefix, int nFrom = 0, int nTimeoutMs = knWaitMs)
    {
        const int nAt = waitIndex({strPrefix}, nFrom, nTimeoutMs);
        return nAt < 0 ? QString() : mlstLines.at(nAt);
    }
    ~LineProcess() override { stop(); }
    void stop()
    {
        if (state() == QProcess::NotRunning)
            return;
        terminate();
        // (A program still starting takes no signal yet: wait for it to run.)
        static_cast<void>(QTest::qWaitFor([this]() { return state() != QProcess::Starting; }, 60000));
        terminate();
        if (!QTest::qWaitFor([this]() { return state() == QProcess::NotRunning; }, 30000)) {
            kill();
            static_cast<void>(QTest::qWaitFor([this]() { return state() == QProcess::NotRunning; }, 10000));
        }
    }

private:
    QByteArray mbaPending;
};

// The pairing master of build/bin for two units ("<address>=<name>" each),
// with the settings of the environment; false when it did not start.
inline bool startPairingMaster(LineProcess &oMaster, const QProcessEnvironment &oEnv, const QString &strBinDir,
                               const QString &strUnitA, const QString &strUnitB)
{
    oMaster.setProcessEnvironment(oEnv);
    oMaster.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    oMaster.start(strBinDir + QStringLiteral("/PairingMaster"),
                  {QStringLiteral("--unit"), strUnitA, QStringLiteral("--unit"), strUnitB});
    return oMaster.waitForStarted(10000);
}

// The pair file address of a file a unit stored as strStored, as a pattern:
// the unit serves it under that name with the share's value (CPairShareName.h)
// before its suffix.
inline QString pairUrlPattern(const QString &strUnit, const QString &strStored)
{
    const QFileInfo oStored(strStored);
    return QRegularExpression::escape(QStringLiteral("http://") + strUnit + QStringLiteral(":9980/")
                                      + oStored.completeBaseName())
        + QStringLiteral("~[0-9a-f]{32}") + QRegularExpression::escape(QLatin1Char('.') + oStored.suffix());
}

// A file for a test to share: the content at the path, its folder made.
inline QString writeSourceFile(const QString &strPath, const QByteArray &baContent)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile oFile(strPath);
    if (oFile.open(QIODevice::WriteOnly))
        oFile.write(baContent);
    return strPath;
}

#endif
