// The child process every program starts its outside programs with: it ends
// when its parent dies without tidying up, and it is asked to end (then
// killed) when its object goes while it runs. The parent that dies is this
// test program itself, started again with "--parent".
#include "CChildProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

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

// "--die-in-fork": killed by its own fork hook, after the kernel has made
// the child and before Qt's start gives the child its go-ahead, the moment a
// parent killed from outside meets only now and then.
int runDyingInFork(int argc, char **argv)
{
    QCoreApplication oApp(argc, argv);
    auto *pChild = new CChildProcess;
    ::pthread_atfork(nullptr, [] { ::raise(SIGKILL); }, nullptr);
    pChild->start(QStringLiteral("sleep"), {QStringLiteral("300")});
    return 1;
}

// "--start-loop": start children that would run for minutes, one after the
// other, until killed; "up" on stdout once the first one runs.
int runStartingChildren(int argc, char **argv)
{
    QCoreApplication oApp(argc, argv);
    for (bool bFirst = true;; bFirst = false) {
        auto *pChild = new CChildProcess(&oApp);
        pChild->start(QStringLiteral("sleep"), {QStringLiteral("300")});
        if (!pChild->waitForStarted(5000))
            return 1;
        if (bFirst && ::write(STDOUT_FILENO, "up\n", 3) != 3)
            return 1;
    }
}

// This test program's own children that have not ended, reaping the ones
// that have. With the test as subreaper, a child orphaned by a killed parent
// comes here.
QList<pid_t> liveChildren()
{
    QList<pid_t> lstLive;
    const QString strSelf = QString::number(::getpid());
    const QStringList lstPids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &strPid : lstPids) {
        bool bNumber = false;
        const pid_t nPid = pid_t(strPid.toInt(&bNumber));
        if (!bNumber)
            continue;
        QFile oStat(QStringLiteral("/proc/%1/stat").arg(strPid));
        if (!oStat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray baStat = oStat.readAll();
        // "<pid> (<name>) <state> <ppid> ...": the name may hold blanks.
        const QList<QByteArray> lstFields = baStat.mid(baStat.lastIndexOf(')') + 2).split(' ');
        if (lstFields.size() < 2 || lstFields.at(1) != strSelf.toLatin1())
            continue;
        if (lstFields.at(0) == "Z")
            ::waitpid(nPid, nullptr, WNOHANG);
        else
            lstLive << nPid;
    }
    return lstLive;
}

// The test as subreaper for as long as it lives; what is left at its end is
// killed, so a failing run leaves nothing behind.
struct Subreaper
{
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
    ~Subreaper()
    {
        // Each look reaps the ones that have ended and kills the rest, also
        // those handed to us since the last look.
        (void)QTest::qWaitFor([]() {
            const QList<pid_t> lstLive = liveChildren();
            for (pid_t nPid : lstLive)
                ::kill(nPid, SIGKILL);
            return lstLive.isEmpty();
        }, 5000);
        ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
};

} // namespace

class TestChildProcess : public QObject
{
    Q_OBJECT
private slots:
    void childEndsWhenParentIsKilled();
    void noChildOutlivesParentKilledWhileStarting_data();
    void noChildOutlivesParentKilledWhileStarting();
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

void TestChildProcess::noChildOutlivesParentKilledWhileStarting_data()
{
    QTest::addColumn<QString>("strMode");
    QTest::addColumn<int>("nRuns");
    // A parent killed between its fork and the child's go-ahead left the
    // child, a copy of the parent, waiting for ever.
    QTest::newRow("killed inside the fork") << QStringLiteral("--die-in-fork") << 20;
    // Killed from outside at whatever point it has reached.
    QTest::newRow("killed while starting children") << QStringLiteral("--start-loop") << 50;
}

void TestChildProcess::noChildOutlivesParentKilledWhileStarting()
{
    QFETCH(QString, strMode);
    QFETCH(int, nRuns);
    Subreaper oReaper;
    const QByteArray baProgram = QCoreApplication::applicationFilePath().toLocal8Bit();
    const QByteArray baMode = strMode.toLatin1();
    for (int nRun = 0; nRun < nRuns; ++nRun) {
        int aOut[2];
        QVERIFY(::pipe2(aOut, O_CLOEXEC) == 0);
        posix_spawn_file_actions_t oActions;
        ::posix_spawn_file_actions_init(&oActions);
        ::posix_spawn_file_actions_adddup2(&oActions, aOut[1], STDOUT_FILENO);
        char *aArgs[] = {const_cast<char *>(baProgram.constData()), const_cast<char *>(baMode.constData()), nullptr};
        pid_t nParent = 0;
        const int nSpawn = ::posix_spawn(&nParent, baProgram.constData(), &oActions, nullptr, aArgs, environ);
        ::posix_spawn_file_actions_destroy(&oActions);
        ::close(aOut[1]);
        QCOMPARE(nSpawn, 0);
        if (strMode == QLatin1String("--start-loop")) {
            // Once the first child runs, killed after 0 to 12 ms.
            pollfd oPoll{aOut[0], POLLIN, 0};
            QVERIFY2(::poll(&oPoll, 1, 60000) == 1, "the parent started no child");
            ::usleep(useconds_t(nRun % 13) * 1000);
            ::kill(nParent, SIGKILL);
        }
        ::close(aOut[0]);
        int nStatus = 0;
        QCOMPARE(::waitpid(nParent, &nStatus, 0), nParent);
        QVERIFY(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGKILL);
        QTRY_VERIFY2_WITH_TIMEOUT(liveChildren().isEmpty(),
                                  qPrintable(QStringLiteral("run %1: a child outlived its killed parent").arg(nRun)),
                                  10000);
    }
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
    if (argc == 2 && qstrcmp(argv[1], "--die-in-fork") == 0)
        return runDyingInFork(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--start-loop") == 0)
        return runStartingChildren(argc, argv);
    QCoreApplication oApp(argc, argv);
    TestChildProcess oTest;
    return QTest::qExec(&oTest, argc, argv);
}

#include "tst_childprocess.moc"
