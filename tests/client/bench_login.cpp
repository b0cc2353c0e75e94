// Figures for bench/login.sh: time from the login call to the first presence
// another client sees, for the client's room login against the real display
// program (NUVPlayer on 9984, with a scratch unit database and the real
// ejabberd) and for a bare QXmpp login to the same server.
//
// Each round logs in a new visitor (the display program stores it and
// registers its XMPP account; its reply's P1 "1" makes the client wait
// 2000 ms before the XMPP login), a returning visitor (an account of an
// earlier round: P1 "2", no wait) and the bare QXmpp client as that
// returning visitor. The prescribed wait is printed apart: the new
// visitor's figure is also given without it.
//
// The watching client runs on a thread of its own, as a peer in the room
// would: it sees the presence when it arrives, not when the logging-in
// client's event loop is free again.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppPresence.h>
#include <QSslCertificate>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <QMutex>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <functional>

#include <csignal>
#include <sys/prctl.h>

#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include <QXmppRosterManager.h>
#include <QTimer>
#include "ClientTestSupport.h"
#include "CUnitConfig.h"
#include "BenchFigures.h"
#include "TestEnv.h"
#include "XmppPeer.h"

namespace {

using BenchFigures::median;
using BenchFigures::spread;

// What the client waits after a Register reply whose P1 is "1".
const qint64 knNewVisitorWaitMs = 2000;

qint64 nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The peer that watches the logins: a QXmppClient living on its own thread,
// which notes each account's status text and when it arrived.
class Watcher : public QObject
{
public:
    bool start(const QString &strUser, const QString &strPassword)
    {
        moThread.start();
        moveToThread(&moThread);
        bool bOk = false;
        QMetaObject::invokeMethod(this, [&]() {
            mpPeer = XmppPeer::fixed(strUser, strPassword);
            if (mpPeer) {
                connect(mpPeer->client()->findExtension<QXmppRosterManager>(), &QXmppRosterManager::presenceChanged, this,
                        [this](const QString &strBareJid, const QString &) {
                            const QString strStatus = mpPeer->statusOf(strBareJid);
                            QMutexLocker oLock(&moMutex);
                            mhashStatus.insert(strBareJid, qMakePair(strStatus, nowMs()));
                        });
            }
            bOk = mpPeer != nullptr;
        }, Qt::BlockingQueuedConnection);
        return bOk;
    }
    void stop()
    {
        QMetaObject::invokeMethod(this, [this]() {
            delete mpPeer;
            mpPeer = nullptr;
            moveToThread(QCoreApplication::instance()->thread());
        }, Qt::BlockingQueuedConnection);
        moThread.quit();
        moThread.wait();
    }
    // The arrival time of a status beginning with strPrefix for strJid (an
    // empty prefix: the account went offline), or -1.
    qint64 seenAt(const QString &strJid, const QString &strPrefix)
    {
        QMutexLocker oLock(&moMutex);
        const QPair<QString, qint64> oSeen = mhashStatus.value(strJid, qMakePair(QString(), qint64(-1)));
        const bool bMatch = strPrefix.isEmpty() ? oSeen.first.isEmpty() : oSeen.first.startsWith(strPrefix);
        return bMatch ? oSeen.second : -1;
    }

private:
    QThread moThread;
    XmppPeer *mpPeer = nullptr;
    QMutex moMutex;
    QHash<QString, QPair<QString, qint64>> mhashStatus;
};

// Milliseconds from nStartMs to the arrival of the status, or -1. fnEachTurn
// runs on every turn of the wait.
qint64 waitStatus(Watcher &oWatcher, const QString &strJid, const QString &strPrefix, qint64 nStartMs, int nMs,
                  const std::function<void()> &fnEachTurn = {})
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < nMs) {
        const qint64 nAt = oWatcher.seenAt(strJid, strPrefix);
        if (nAt >= 0)
            return nAt - nStartMs;
        if (fnEachTurn)
            fnEachTurn();
        QTest::qWait(1);
    }
    return -1;
}

struct RoomLogin
{
    qint64 nSeenMs = -1;      // login call to the first presence
    qint64 nReplyMs = -1;     // login call to the Register reply taken
    qint64 nXmppStartMs = -1; // login call to the start of the XMPP login
    qint64 nSetupMs = -1;     // the session setup after loggedIn
    QString strXmppPassword;  // the one this admission set (P4 of its reply)
};

// One room login of the participant's client as strUser, the window made
// and dropped as a user's program would be started and ended.
RoomLogin roomLogin(Watcher &oWatcher, const QString &strUser, const QString &strRoomCode)
{
    RoomLogin oResult;
    const QString strJid = strUser + QLatin1Char('@') + XmppPeer::domain();
    {
        CMainWindow oWindow;
        oWindow.mcLineEditNickName->setText(strUser);
        oWindow.mcCmbboxLocation->setEditText(QStringLiteral("127.0.0.1"));
        oWindow.mcLineEditNickName->setText(strUser);
        CNUVMaster *pMaster = oWindow.Master();
        // The session setup after the login (the relay start and its
        // prescribed wait, the preferences): from loggedIn to the next turn
        // of the event loop.
        qint64 nSetupFrom = -1;
        QObject::connect(pMaster, &CNUVMaster::loggedIn, &oWindow, [&]() {
            nSetupFrom = nowMs();
            QTimer::singleShot(0, &oWindow, [&]() { oResult.nSetupMs = nowMs() - nSetupFrom; });
        });
        const qint64 nStart = nowMs();
        pMaster->mnLoginType = 1;
        pMaster->mstrLocation = QStringLiteral("127.0.0.1");
        pMaster->CallNUVDataLogin(QStringLiteral("127.0.0.1"), strUser, strRoomCode, strJid, QString(), false);
        // The engine keeps the accepted reply's result, and the XMPP login
        // starts when it makes its session object.
        auto watchPhases = [&]() {
            if (oResult.nReplyMs < 0 && pMaster->mstrRegResult == QLatin1String("1"))
                oResult.nReplyMs = nowMs() - nStart;
            if (oResult.nXmppStartMs < 0 && pMaster->mpLogin)
                oResult.nXmppStartMs = nowMs() - nStart;
        };
        oResult.nSeenMs = waitStatus(oWatcher, strJid, QStringLiteral("NotPresenting|"), nStart, 15000, watchPhases);
        if (oResult.nSeenMs >= 0) {
            watchPhases();
            // The password the client logged in with: the one its admission
            // carried.
            if (pMaster->mpLogin && pMaster->mpLogin->client())
                oResult.strXmppPassword = pMaster->mpLogin->client()->configuration().password();
            if (oResult.nXmppStartMs < 0)
                oResult.nXmppStartMs = oResult.nSeenMs;
            if (oResult.nReplyMs < 0 || oResult.nReplyMs > oResult.nXmppStartMs)
                oResult.nReplyMs = oResult.nXmppStartMs;
        }
        // The setup finishes before the window goes.
        QElapsedTimer oSetup;
        oSetup.start();
        while (oResult.nSeenMs >= 0 && oResult.nSetupMs < 0 && oSetup.elapsed() < 10000)
            QTest::qWait(1);
    }
    waitStatus(oWatcher, strJid, QString(), 0, 5000);
    return oResult;
}

qint64 bareLogin(Watcher &oWatcher, const QString &strUser, const QString &strPassword)
{
    const QString strJid = strUser + QLatin1Char('@') + XmppPeer::domain();
    QXmppConfiguration oConfig;
    oConfig.setHost(CUnitConfig::stringValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1")));
    oConfig.setPort(quint16(CUnitConfig::stringValue(QStringLiteral("xmpp/port"), QStringLiteral("5222")).toInt()));
    oConfig.setJid(strJid);
    oConfig.setPassword(strPassword);
    oConfig.setAutoReconnectionEnabled(false);
    oConfig.setCaCertificates(
        QSslCertificate::fromPath(CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"))));
    QXmppClient oBare;
    QXmppPresence oPresence;
    oPresence.setStatusText(QStringLiteral("Bare|9"));
    const qint64 nStart = nowMs();
    oBare.connectToServer(oConfig, oPresence);
    const qint64 nSeen = waitStatus(oWatcher, strJid, QStringLiteral("Bare|"), nStart, 15000);
    oBare.disconnectFromServer();
    waitStatus(oWatcher, strJid, QString(), 0, 5000);
    return nSeen;
}

class PlayerProcess : public QProcess
{
public:
    ~PlayerProcess() override
    {
        terminate();
        if (!waitForFinished(5000))
            kill();
        waitForFinished(5000);
    }

protected:
    void setupChildProcess() override { ::prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

// The bare limit of a returning visitor's admission: its XMPP password set
// on an open session of the service account in the fewest round trips
// (bench/bare_admission.py), and one commit of a row to the unit database.
class BareAdmission
{
public:
    bool start(const QString &strIni)
    {
        moTool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        moTool.start(QStringLiteral("/usr/bin/python3"),
                     {TestEnv::sourceDir() + QStringLiteral("/bench/bare_admission.py"), strIni});
        return nextLine(30000) == "ready";
    }
    ~BareAdmission()
    {
        moTool.closeWriteChannel();
        if (!moTool.waitForFinished(10000))
            moTool.kill();
    }
    // Milliseconds of one password set, or -1.
    double passwordSet(const QString &strUser, const QString &strPassword)
    {
        moTool.write((strUser + QLatin1Char('\t') + strPassword + QLatin1Char('\n')).toUtf8());
        bool bOk = false;
        const double d = nextLine(15000).toDouble(&bOk);
        return bOk ? d : -1;
    }
    // Milliseconds of one one-row commit, or -1.
    static double commit(QSqlDatabase oDb, const QString &strName)
    {
        QElapsedTimer t;
        t.start();
        QSqlQuery oQuery(oDb);
        const bool bOk = oDb.transaction()
            && oQuery.exec(QStringLiteral("INSERT INTO UserLoggedIn (UserName, Location, Success) VALUES ('%1', '', 0)")
                               .arg(strName))
            && oDb.commit();
        return bOk ? t.nsecsElapsed() / 1e6 : -1;
    }

private:
    QByteArray nextLine(int nMs)
    {
        if (!QTest::qWaitFor([this]() { return moTool.canReadLine() || moTool.state() == QProcess::NotRunning; }, nMs)
            || !moTool.canReadLine())
            return QByteArray();
        return moTool.readLine().trimmed();
    }
    QProcess moTool;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication oApp(argc, argv);
    const int nRuns = argc > 1 ? atoi(argv[1]) : 20;
    // The accounts the run made, one a line, for the caller to remove.
    QFile oUsers(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    TestEnv oEnv;
    if (!oEnv.servicesUp() || oEnv.createScratchDatabase().isEmpty()) {
        std::fprintf(stderr, "no services or no scratch database (scripts/services.sh up)\n");
        return 1;
    }
    qputenv("HOME", oEnv.path(QStringLiteral("user")).toLocal8Bit());
    const QString strVisitor = XmppPeer::uniqueName(QStringLiteral("bv"));
    oEnv.setIniValue(QStringLiteral("accounts/visitor_password"), strVisitor);
    // One address admits more new visitors in a minute here than a room would.
    oEnv.setIniValue(QStringLiteral("admission/new_visitors_per_minute"), QStringLiteral("100000"));
    oEnv.setIniValue(QStringLiteral("admission/new_visitors_per_minute_total"), QStringLiteral("100000"));
    oEnv.setIniValue(QStringLiteral("admission/max_visitor_accounts"), QStringLiteral("100000"));
    // The room code is on, as in a room; the handshake's display script does nothing.
    oEnv.writeConfigFile(QStringLiteral("roomcode.txt"), "255,255,255\n");
    oEnv.writeConfigFile(QStringLiteral("UnSetDisplayConf.sh"), "exit 0\n");
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));

    // The display program, its output in its own file so that only the
    // figures reach the terminal; it ends with this program.
    PlayerProcess oPlayer;
    QProcessEnvironment oPlayerEnv = oEnv.environment();
    oPlayerEnv.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    oPlayer.setProcessEnvironment(oPlayerEnv);
    oPlayer.setWorkingDirectory(oEnv.home());
    oPlayer.setProcessChannelMode(QProcess::MergedChannels);
    oPlayer.setStandardOutputFile(oEnv.path(QStringLiteral("Tessalolog/NUVPlayer.out")));
    oPlayer.start(TestEnv::binDir() + QStringLiteral("/NUVPlayer"), QStringList());
    oPlayer.waitForStarted(5000);
    QProcess *pPlayer = &oPlayer;
    QElapsedTimer oStart;
    oStart.start();
    QString strCode;
    while (oStart.elapsed() < 20000 && pPlayer->state() == QProcess::Running) {
        strCode = QString::fromLatin1(oEnv.readFile(QStringLiteral("config/roomcodevalue.txt"))).trimmed();
        if (strCode.size() == 4 && TestEnv::exchange(9984, "getPlS", 2000, 50) == "getPlS|0")
            break;
        strCode.clear();
        QTest::qWait(100);
    }
    if (strCode.isEmpty()) {
        std::fprintf(stderr, "NUVPlayer did not come up on 9984 with a room code\n");
        return 1;
    }

    const QString strPrefix = XmppPeer::uniqueName(QStringLiteral("bl"));
    const QString strReturning = strPrefix + QStringLiteral("r");
    const QString strWatch = XmppPeer::uniqueName(QStringLiteral("bw"));
    QStringList lstMade{strWatch, strReturning};
    auto noteMade = [&]() {
        if (oUsers.fileName().isEmpty())
            return;
        if (oUsers.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            oUsers.write(lstMade.join(QLatin1Char('\n')).toUtf8() + '\n');
            oUsers.close();
        }
    };
    noteMade();
    XmppPeer::registerAccount(strWatch, QStringLiteral("watchpw"));
    Watcher oWatcher;
    if (!oWatcher.start(strWatch, QStringLiteral("watchpw"))) {
        std::fprintf(stderr, "the watching client did not log in\n");
        return 1;
    }
    // The bare limit's own account, so that the returning visitor's
    // password stays the one of its latest admission.
    const QString strAside = strPrefix + QStringLiteral("a");
    lstMade << strAside;
    noteMade();
    BareAdmission oBareAdmission;
    if (!XmppPeer::registerAccount(strAside, QStringLiteral("asidepw"))
        || !oBareAdmission.start(oEnv.configDir() + QStringLiteral("/unit.ini"))) {
        std::fprintf(stderr, "the bare admission's service session did not start\n");
        return 1;
    }
    QSqlDatabase oCommitDb = oEnv.database(QStringLiteral("benchcommit"));

    // The returning visitor's first visit. Each admission gives the account
    // a password of its own: the bare login takes the one of the returning
    // visitor's latest admission, as its client would.
    const RoomLogin oFirst = roomLogin(oWatcher, strReturning, strCode);
    const bool bFirst = oFirst.nSeenMs >= 0 && !oFirst.strXmppPassword.isEmpty();
    if (!bFirst)
        std::fprintf(stderr, "the returning visitor's first room login failed (no presence or no password in P4)\n");
    QString strReturningPassword = oFirst.strXmppPassword;

    QVector<double> vNew, vNewLessWait, vNewWait, vNewHandshake, vBack, vBackHandshake, vBare, vSetup;
    QVector<double> vSet, vCommit, vLimit;
    for (int i = 0; i < nRuns && bFirst; ++i) {
        const QString strNew = strPrefix + QStringLiteral("n%1").arg(i);
        lstMade << strNew;
        noteMade();
        const RoomLogin oNew = roomLogin(oWatcher, strNew, strCode);
        if (oNew.nSeenMs >= 0) {
            // The wait runs from the reply to the XMPP login's start.
            const qint64 nWait = oNew.nXmppStartMs - oNew.nReplyMs;
            vNew << double(oNew.nSeenMs);
            vNewLessWait << double(oNew.nSeenMs - nWait);
            vNewWait << double(nWait);
            vNewHandshake << double(oNew.nReplyMs);
        }
        const RoomLogin oBack = roomLogin(oWatcher, strReturning, strCode);
        if (oBack.nSeenMs >= 0) {
            strReturningPassword = oBack.strXmppPassword;
            vBack << double(oBack.nSeenMs);
            vBackHandshake << double(oBack.nReplyMs);
            vSetup << double(oBack.nSetupMs);
        }
        const qint64 nBare = bareLogin(oWatcher, strReturning, strReturningPassword);
        if (nBare >= 0)
            vBare << double(nBare);
        const double dSet = oBareAdmission.passwordSet(strAside, XmppPeer::uniqueName(QStringLiteral("pw")));
        const double dCommit = BareAdmission::commit(oCommitDb, strPrefix + QStringLiteral("c%1").arg(i));
        if (nBare >= 0 && dSet >= 0 && dCommit >= 0) {
            vSet << dSet;
            vCommit << dCommit;
            vLimit << double(nBare) + dSet + dCommit;
        } else {
            std::fprintf(stderr, "round %d: the bare admission's password set or commit failed\n", i + 1);
        }
        if (oNew.nSeenMs < 0 || oBack.nSeenMs < 0 || nBare < 0)
            std::fprintf(stderr, "round %d: %s saw no presence in time\n", i + 1,
                         oNew.nSeenMs < 0 ? "the new visitor's room login" : oBack.nSeenMs < 0
                                 ? "the returning visitor's room login" : "the bare QXmpp login");
    }
    const double dBare = median(vBare);
    std::printf("%-58s %9s %11s %7s\n", "to the first presence a peer sees", "median ms", "min-max ms", "logins");
    auto row = [](const char *pcLabel, const QVector<double> &v) {
        std::printf("%-58s %9.0f %11s %7d\n", pcLabel, median(v), qPrintable(spread(v, 0)), int(v.size()));
    };
    row("room login, returning visitor (Register reply P1 2)", vBack);
    row("room login, new visitor (P1 1), with the 2000 ms wait", vNew);
    row("room login, new visitor, less the wait it took", vNewLessWait);
    row("bare QXmpp login (the returning visitor's account)", vBare);
    if (dBare > 0 && !vBack.isEmpty() && !vNewLessWait.isEmpty()) {
        std::printf("ratio of medians, returning visitor to bare: %.2f (goal: at most 1.5)\n", median(vBack) / dBare);
        std::printf("ratio of medians, new visitor less its wait to bare: %.2f (goal: at most 1.5)\n",
                    median(vNewLessWait) / dBare);
    } else {
        std::fprintf(stderr, "no ratio: a room login or the bare QXmpp login never saw its presence\n");
    }
    // The least a room login can take: a returning visitor's admission sets
    // a new XMPP password (the server hashes it) and commits its rows before
    // the client may log in with that password.
    row("bare limit: bare login + password set + one commit", vLimit);
    std::printf("of which the password set on an open session (name check and user-stats together, add-user, "
                "change-user-password) median %.1f ms, one commit median %.1f ms\n",
                median(vSet), median(vCommit));
    if (median(vLimit) > 0)
        std::printf("ratio of medians, returning visitor to that limit: %.2f (the limit, no goal set)\n",
                    median(vBack) / median(vLimit));
    // The waits the login's design prescribes, not in the ratios: a Register
    // reply whose P1 is 1 (a new visitor, whose XMPP account the display
    // program registers meanwhile) pauses 2000 ms before the XMPP login (a
    // coarse Qt timer: within 5% of that); the media relay's start is
    // awaited up to 2000 ms in the session setup, which runs after the first
    // presence has gone out.
    std::printf("prescribed wait before the first presence (not in the ratios): new visitor %lld ms, taken "
                "median %.0f ms (%s, reply to the XMPP login's start); returning visitor none\n",
                knNewVisitorWaitMs, median(vNewWait), qPrintable(spread(vNewWait, 0)));
    std::printf("Register exchange (login call to the reply taken): new visitor median %.0f ms, "
                "returning visitor median %.0f ms\n",
                median(vNewHandshake), median(vBackHandshake));
    std::printf("session setup after the first presence, with the relay start wait: median %.0f ms "
                "(not in the figures above)\n",
                median(vSetup));
    oWatcher.stop();
    return bFirst && vNew.size() == nRuns && vBack.size() == nRuns && vBare.size() == nRuns && vLimit.size() == nRuns
        ? 0
        : 1;
}
