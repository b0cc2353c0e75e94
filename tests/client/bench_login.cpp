// Figures for bench/login.sh: time from the login call to the first presence
// another client sees, for the client's room login (Register record to a
// stand-in on 9984, then XMPP) and for a bare QXmpp login to the same server.
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppPresence.h>
#include <QSslCertificate>

#include <algorithm>
#include <cstdio>

#include "CMainWindow.h"
#include "CNUVMaster.h"
#include <QXmppRosterManager.h>
#include "ClientTestSupport.h"
#include "CUnitConfig.h"
#include "TestEnv.h"

static double median(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

static bool waitStatus(QXmppClient *pWatcher, const QString &strJid, const QString &strStatus, int nMs)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < nMs) {
        if (Xmpp::statusOf(pWatcher, strJid) == strStatus)
            return true;
        QTest::qWait(1);
    }
    return false;
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication oApp(argc, argv);
    const int nRuns = argc > 1 ? atoi(argv[1]) : 20;
    TestEnv oEnv;
    qputenv("HOME", oEnv.path(QStringLiteral("user")).toLocal8Bit());
    const QString strVisitor = uniqueName(QStringLiteral("bv"));
    oEnv.setIniValue(QStringLiteral("accounts/visitor_password"), strVisitor);
    CBuildTraits::install(new TestParticipantTraits(QStringLiteral("Tessalo")));
    FakeDisplay oDisplay;
    if (!oDisplay.start()) {
        std::fprintf(stderr, "port 9984 is taken\n");
        return 1;
    }
    oDisplay.mbaReply = FakeDisplay::reply("1", "127.0.0.1-15-0-1", "", "2", "1", "9");
    const QString strUser = uniqueName(QStringLiteral("bu"));
    const QString strWatch = uniqueName(QStringLiteral("bw"));
    Xmpp::registerAccount(strUser, strVisitor);
    Xmpp::registerAccount(strWatch, QStringLiteral("watchpw"));
    QXmppClient *pWatcher = Xmpp::login(strWatch, QStringLiteral("watchpw"));
    const QString strJid = strUser + QStringLiteral("@127.0.0.1");
    QVector<double> vClient, vBare;
    for (int i = 0; i < nRuns && pWatcher; ++i) {
        {
            CMainWindow oWindow;
            oWindow.mcLineEditNickName->setText(strUser);
            oWindow.mcCmbboxLocation->setEditText(QStringLiteral("127.0.0.1"));
            oWindow.mcLineEditNickName->setText(strUser);
            QElapsedTimer t;
            t.start();
            oWindow.Master()->mnLoginType = 1;
            oWindow.Master()->mstrLocation = QStringLiteral("127.0.0.1");
            oWindow.Master()->CallNUVDataLogin(QStringLiteral("127.0.0.1"), strUser, QString(),
                                               strJid, QString(), false);
            if (waitStatus(pWatcher, strJid, QStringLiteral("NotPresenting|9"), 10000))
                vClient << t.elapsed();
        }
        waitStatus(pWatcher, strJid, QString(), 5000);
        {
            QXmppConfiguration oConfig;
            oConfig.setHost(QStringLiteral("127.0.0.1"));
            oConfig.setJid(strJid);
            oConfig.setPassword(strVisitor);
            oConfig.setAutoReconnectionEnabled(false);
            oConfig.setCaCertificates(QSslCertificate::fromPath(CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"))));
            QXmppClient oBare;
            QXmppPresence oPresence;
            oPresence.setStatusText(QStringLiteral("Bare|9"));
            QElapsedTimer t;
            t.start();
            oBare.connectToServer(oConfig, oPresence);
            if (waitStatus(pWatcher, strJid, QStringLiteral("Bare|9"), 10000))
                vBare << t.elapsed();
            oBare.disconnectFromServer();
        }
        waitStatus(pWatcher, strJid, QString(), 5000);
    }
    std::printf("room login (Register + XMPP) to first presence: median %.0f ms over %d logins\n",
                median(vClient), int(vClient.size()));
    std::printf("bare QXmpp login to first presence:              median %.0f ms over %d logins\n",
                median(vBare), int(vBare.size()));
    if (!vBare.isEmpty() && median(vBare) > 0)
        std::printf("ratio of medians: %.2f (goal: at most 1.5)\n", median(vClient) / median(vBare));
    delete pWatcher;
    Xmpp::unregisterAccount(strUser);
    Xmpp::unregisterAccount(strWatch);
    return vClient.size() == nRuns && vBare.size() == nRuns ? 0 : 1;
}
