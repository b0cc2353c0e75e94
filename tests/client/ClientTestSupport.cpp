#include "ClientTestSupport.h"

#include "CNUVAlertWindow.h"
#include "CUnitConfig.h"
#include "TestEnv.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>

FakeDisplay::FakeDisplay(QObject *pParent)
    : QTcpServer(pParent)
{
    connect(this, &QTcpServer::newConnection, this, &FakeDisplay::onNewConnection);
}

bool FakeDisplay::start()
{
    return listen(QHostAddress(QStringLiteral("127.0.0.1")), 9984);
}

QByteArray FakeDisplay::reply(const QString &strUN, const QString &strPwd, const QString &strRcode,
                              const QString &strP1, const QString &strP2, const QString &strP3)
{
    return QStringLiteral("<Register><UN>%1</UN><Pwd>%2</Pwd><Rcode>%3</Rcode><P1>%4</P1><P2>%5</P2><P3>%6</P3><P4></P4></Register>")
        .arg(strUN, strPwd, strRcode, strP1, strP2, strP3).toUtf8();
}

void FakeDisplay::onNewConnection()
{
    while (QTcpSocket *pSocket = nextPendingConnection()) {
        mlstSockets << pSocket;
        connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() {
            const QByteArray baData = pSocket->readAll();
            mbaReceived += baData;
            if (baData.contains("<Register>") && !mbaReply.isEmpty())
                pSocket->write(mbaReply);
        });
    }
}

static QString ejabberdDir()
{
    return TestEnv::varDir() + QStringLiteral("/services/ejabberd");
}

static bool ejabberdctl(const QStringList &lstArgs)
{
    QProcess oProcess;
    const QString strDir = ejabberdDir();
    oProcess.start(QStringLiteral("ejabberdctl"),
                   QStringList() << QStringLiteral("--config-dir") << strDir + QStringLiteral("/etc")
                                 << QStringLiteral("--logs") << strDir + QStringLiteral("/log")
                                 << QStringLiteral("--spool") << strDir + QStringLiteral("/db") << lstArgs);
    // The control program starts an Erlang node of its own: slow on a busy
    // machine.
    return oProcess.waitForFinished(60000) && oProcess.exitCode() == 0;
}

bool Xmpp::registerAccount(const QString &strUser, const QString &strPassword)
{
    return ejabberdctl(QStringList() << QStringLiteral("register") << strUser << QStringLiteral("127.0.0.1") << strPassword);
}

bool Xmpp::unregisterAccount(const QString &strUser)
{
    return ejabberdctl(QStringList() << QStringLiteral("unregister") << strUser << QStringLiteral("127.0.0.1"));
}

QXmppClient *Xmpp::login(const QString &strUser, const QString &strPassword)
{
    QXmppConfiguration oConfig;
    oConfig.setHost(QStringLiteral("127.0.0.1"));
    oConfig.setPort(5222);
    oConfig.setJid(strUser + QStringLiteral("@127.0.0.1"));
    oConfig.setResource(QStringLiteral("watch"));
    oConfig.setPassword(strPassword);
    oConfig.setAutoReconnectionEnabled(false);
    const QString strCa = CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"));
    if (!strCa.isEmpty())
        oConfig.setCaCertificates(QSslCertificate::fromPath(strCa));
    QXmppClient *pClient = new QXmppClient;
    bool bRoster = false;
    QObject::connect(&pClient->rosterManager(), &QXmppRosterManager::rosterReceived, [&bRoster]() { bRoster = true; });
    pClient->connectToServer(oConfig);
    QElapsedTimer oTimer;
    oTimer.start();
    while (!bRoster && oTimer.elapsed() < 30000)
        QTest::qWait(20);
    if (!bRoster) {
        delete pClient;
        return nullptr;
    }
    return pClient;
}

QString Xmpp::statusOf(QXmppClient *pClient, const QString &strBareJid)
{
    const QMap<QString, QXmppPresence> mapPresences = pClient->rosterManager().getAllPresencesForBareJid(strBareJid);
    for (const QXmppPresence &oPresence : mapPresences)
        if (oPresence.type() == QXmppPresence::Available)
            return oPresence.statusText();
    return QString();
}

QStringList openAlertTexts()
{
    QStringList lstTexts;
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget))
            if (pAlert->isVisible())
                lstTexts << pAlert->mcTextToSet->toPlainText();
    return lstTexts;
}

void closeAllAlerts()
{
    for (QWidget *pWidget : QApplication::topLevelWidgets())
        if (CNUVAlertWindow *pAlert = qobject_cast<CNUVAlertWindow *>(pWidget))
            pAlert->close();
    QTest::qWait(10);
}

QSharedPointer<QString> watchNextMessageBox(int nTimeoutMs)
{
    QSharedPointer<QString> pstrText(new QString);
    // One watcher at a time: a late one of an earlier test must not take
    // this test's box.
    static QPointer<QTimer> s_pCurrent;
    delete s_pCurrent.data();
    QTimer *pTimer = new QTimer;
    s_pCurrent = pTimer;
    QElapsedTimer *pClock = new QElapsedTimer;
    pClock->start();
    QObject::connect(pTimer, &QObject::destroyed, [pClock]() { delete pClock; });
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, pClock, pstrText, nTimeoutMs]() {
        for (QWidget *pWidget : QApplication::topLevelWidgets()) {
            QMessageBox *pBox = qobject_cast<QMessageBox *>(pWidget);
            if (pBox && pBox->isVisible()) {
                *pstrText = pBox->text();
                pBox->done(QMessageBox::Ok);
                pTimer->stop();
                pTimer->deleteLater();
                return;
            }
        }
        if (pClock->elapsed() > nTimeoutMs) {
            pTimer->stop();
            pTimer->deleteLater();
        }
    });
    pTimer->start(20);
    return pstrText;
}

QString uniqueName(const QString &strPrefix)
{
    return strPrefix + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000)
        + QString::number(QRandomGenerator::global()->bounded(1000));
}
