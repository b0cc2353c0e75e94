// The child process every program starts its outside programs with: it ends
// when its parent dies without tidying up, and it is asked to end (then
// killed) when its object goes while it runs. The parent that dies is this
// test program itself, started again with "--parent".
#include "CChildProcess.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Gone, or a zombie nobody has reaped yet (an orphan's new parent may be slow).
bool processGone(qint64 nPid)
{
    QFile oStat(QStringLiteral("/proc/%1/stat").arg(nPid));
    if (!oStat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray baStat = oStat.readAll();
    const int nEnd = baStat.lastIndexOf(')');
    return nEnd < 0 || baStat.mid(nEnd + 2, 1) == "Z";
}

// "--parent <file>": start a child that would run for minutes, write its pid
// to the file and wait to be killed.
int runAsParent(int argc, char **argv)
{
    QCoreApplication oApp(argc, argv);
    CChildProcess oChild;
    oChild.start(QStringLiteral("sleep"), {QStringLiteral("300")});
    if (!oChild.waitForStarted(5000))
        return 1;
    QFile oFile(QString::fromLocal8Bit(argv[2]));
    if (!oFile.open(QIODevice::WriteOnly))
        return 1;
    oFile.write(QByteArray::number(oChild.processId()));
    oFile.close();
    return oApp.exec();
}

} // namespace

class TestChildProcess : public QObject
{
    Q_OBJECT
private slots:
    void childEndsWhenParentIsKilled();
    void destroyedObjectAsksChildToEnd();
    void childIgnoringTermIsKilled();
};

void TestChildProcess::childEndsWhenParentIsKilled()
{
    QTemporaryDir cDir;
    const QString strPidFile = cDir.filePath(QStringLiteral("child.pid"));
    QProcess oParent;
    oParent.setProcessChannelMode(QProcess::ForwardedChannels);
    oParent.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--parent"), strPidFile});
    QVERIFY(oParent.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(QFile(strPidFile).size() > 0, 20000);
    QFile oFile(strPidFile);
    QVERIFY(oFile.open(QIODevice::ReadOnly));
    const qint64 nChild = oFile.readAll().toLongLong();
    QVERIFY(nChild > 0);
    QVERIFY(!processGone(nChild));

    // As "killall -9" or a crash ends it: no destructor runs.
    ::kill(pid_t(oParent.processId()), SIGKILL);
    QVERIFY(oParent.waitForFinished(5000));
    QTRY_VERIFY_WITH_TIMEOUT(processGone(nChild), 10000);
}

void TestChildProcess::destroyedObjectAsksChildToEnd()
{
    QTemporaryDir cDir;
    const QString strMark = cDir.filePath(QStringLiteral("ended"));
    auto *pChild = new CChildProcess;
    // The shell notes the SIGTERM it gets: a plain QProcess would SIGKILL it.
    pChild->start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                         QStringLiteral("trap 'echo term > \"%1\"; exit 0' TERM; "
                                                        "echo up; while :; do sleep 0.1; done")
                                             .arg(strMark)});
    QVERIFY(pChild->waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(pChild->canReadLine() || pChild->waitForReadyRead(100), 10000);
    const qint64 nPid = pChild->processId();
    delete pChild;
    QVERIFY(processGone(nPid));
    QFile oMark(strMark);
    QVERIFY2(oMark.open(QIODevice::ReadOnly), "the child got no SIGTERM before it ended");
    QCOMPARE(oMark.readAll().trimmed(), QByteArray("term"));
}

void TestChildProcess::childIgnoringTermIsKilled()
{
    CChildProcess oChild;
    oChild.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("trap '' TERM; echo up; while :; do sleep 0.1; done")});
    QVERIFY(oChild.waitForStarted(5000));
    QTRY_VERIFY_WITH_TIMEOUT(oChild.canReadLine() || oChild.waitForReadyRead(100), 10000);
    const qint64 nPid = oChild.processId();
    CChildProcess::stop(&oChild, 500);
    QCOMPARE(oChild.state(), QProcess::NotRunning);
    QCOMPARE(oChild.exitStatus(), QProcess::CrashExit);
    QVERIFY(processGone(nPid));
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--parent") == 0)
        return runAsParent(argc, argv);
    QCoreApplication oApp(argc, argv);
    TestChildProcess oTest;
    return QTest::qExec(&oTest, argc, argv);
}

#include "tst_childprocess.moc"
