#include "UnitCmdsSupport.h"

#include "CLogin.h"
#include "CNUVAlertWindow.h"
#include "CNUVMaster.h"
#include "CUnitConfig.h"

#include <QApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTcpSocket>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>
#include <QXmppRegisterIq.h>
#include <QXmppRegistrationManager.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

namespace {

QXmppConfiguration baseConfig()
{
    QXmppConfiguration oConfig;
    oConfig.setHost(QStringLiteral("127.0.0.1"));
    oConfig.setPort(5222);
    oConfig.setDomain(QStringLiteral("127.0.0.1"));
    oConfig.setAutoReconnectionEnabled(false);
    const QString strCa = CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"));
    if (!strCa.isEmpty())
        oConfig.setCaCertificates(QSslCertificate::fromPath(strCa));
    else
        oConfig.setIgnoreSslErrors(true);
    return oConfig;
}

bool waitFor(const bool &bFlag, int nTimeoutMs)
{
    QElapsedTimer oTimer;
    oTimer.start();
    while (!bFlag && oTimer.elapsed() < nTimeoutMs)
        QTest::qWait(20);
    return bFlag;
}

} // namespace

Peer::~Peer()
{
    if (mpClient) {
        mpClient->disconnectFromServer();
        delete mpClient;
    }
}

Peer *Peer::registerNew(const QString &strPrefix, const QString &strPassword)
{
    const QString strUser = uniqueName(strPrefix);
    {
        QXmppClient oClient;
        QXmppRegistrationManager *pReg = new QXmppRegistrationManager;
        oClient.addExtension(pReg);
        pReg->setRegisterOnConnectEnabled(true);
        bool bDone = false;
        bool bOk = false;
        QObject::connect(pReg, &QXmppRegistrationManager::registrationFormReceived, [&](const QXmppRegisterIq &) {
            QXmppRegisterIq oForm;
            oForm.setUsername(strUser);
            oForm.setPassword(strPassword);
            pReg->setRegistrationFormToSend(oForm);
            pReg->sendCachedRegistrationForm();
        });
        QObject::connect(pReg, &QXmppRegistrationManager::registrationSucceeded, [&]() { bOk = bDone = true; });
        QObject::connect(pReg, &QXmppRegistrationManager::registrationFailed, [&](const QXmppStanza::Error &) {
            bDone = true;
        });
        oClient.connectToServer(baseConfig());
        waitFor(bDone, 10000);
        oClient.disconnectFromServer();
        if (!bOk)
            return nullptr;
    }
    Peer *pPeer = new Peer;
    if (!pPeer->login(strUser, strPassword)) {
        delete pPeer;
        return nullptr;
    }
    return pPeer;
}

Peer *Peer::fixed(const QString &strUser, const QString &strPassword)
{
    Peer *pPeer = new Peer;
    if (!pPeer->login(strUser, strPassword)) {
        delete pPeer;
        return nullptr;
    }
    return pPeer;
}

bool Peer::login(const QString &strUser, const QString &strPassword)
{
    mstrUser = strUser;
    QXmppConfiguration oConfig = baseConfig();
    oConfig.setUser(strUser);
    oConfig.setPassword(strPassword);
    oConfig.setResource(QStringLiteral("peer"));
    mpClient = new QXmppClient;
    connect(mpClient, &QXmppClient::messageReceived, this, &Peer::onMessage);
    bool bRoster = false;
    QMetaObject::Connection oConn = connect(&mpClient->rosterManager(), &QXmppRosterManager::rosterReceived,
                                            [&bRoster]() { bRoster = true; });
    mpClient->connectToServer(oConfig);
    const bool bOk = waitFor(bRoster, 10000);
    disconnect(oConn);
    return bOk;
}

void Peer::onMessage(const QXmppMessage &oMessage)
{
    mlstReceived << Received{oMessage.from(), oMessage.subject(), oMessage.body()};
}

void Peer::setStatus(const QString &strStatus)
{
    QXmppPresence oPresence = mpClient->clientPresence();
    oPresence.setType(QXmppPresence::Available);
    oPresence.setStatusText(strStatus);
    mpClient->setClientPresence(oPresence);
}

void Peer::sendCommand(const QString &strTo, const QString &strWord)
{
    sendSubject(strTo, QStringLiteral("Command"), strWord);
}

void Peer::sendSubject(const QString &strTo, const QString &strSubject, const QString &strBody)
{
    QXmppMessage oMessage;
    oMessage.setType(QXmppMessage::Chat);
    oMessage.setTo(strTo);
    oMessage.setSubject(strSubject);
    oMessage.setBody(strBody);
    mpClient->sendPacket(oMessage);
}

QString Peer::fullJidOf(const QString &strBareJid) const
{
    const QMap<QString, QXmppPresence> mapPresences = mpClient->rosterManager().getAllPresencesForBareJid(strBareJid);
    for (auto it = mapPresences.constBegin(); it != mapPresences.constEnd(); ++it)
        if (it.value().type() == QXmppPresence::Available && it.key() != QLatin1String("peer"))
            return strBareJid + QLatin1Char('/') + it.key();
    return QString();
}

int Peer::count(const QString &strSubject, const QString &strBody) const
{
    int nCount = 0;
    for (const Received &oIn : mlstReceived)
        if (oIn.strSubject == strSubject && (strBody.isNull() || oIn.strBody == strBody))
            ++nCount;
    return nCount;
}

QList<Peer::Received> Peer::withSubject(const QString &strSubject) const
{
    QList<Received> lstOut;
    for (const Received &oIn : mlstReceived)
        if (oIn.strSubject == strSubject)
            lstOut << oIn;
    return lstOut;
}

bool loginEngine(CNUVMaster *pMaster, const QString &strUser, const QString &strPassword)
{
    pMaster->mstrUnitAddress = QStringLiteral("127.0.0.1");
    pMaster->mpData->mstrUnitAddress = QStringLiteral("127.0.0.1");
    pMaster->mstrUserName = strUser;
    pMaster->mpData->mstrUserName = strUser;
    if (!pMaster->mpLogin)
        pMaster->mpLogin.reset(new CLogin(pMaster));
    pMaster->ConnectLoginSignals();
    pMaster->mpLogin->loginCallRoster(QStringLiteral("127.0.0.1"), strUser, QString(), strPassword);
    QElapsedTimer oTimer;
    oTimer.start();
    while (!(pMaster->mbLoggedIn && pMaster->mpLogin->roster()) && oTimer.elapsed() < 10000)
        QTest::qWait(20);
    return pMaster->mbLoggedIn;
}

bool DisplayStandIn::start()
{
    connect(this, &QTcpServer::newConnection, this, [this]() {
        while (QTcpSocket *pSocket = nextPendingConnection()) {
            mlstSockets << pSocket;
            connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() { mbaReceived += pSocket->readAll(); });
        }
    });
    return listen(QHostAddress(QStringLiteral("127.0.0.1")), 9984);
}

UrlRecorder::UrlRecorder()
{
    for (const char *pszScheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(pszScheme), this, "open");
}

UrlRecorder::~UrlRecorder()
{
    for (const char *pszScheme : {"http", "https", "file", "javascript", "ftp"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(pszScheme));
}

void answerNextBox(QMessageBox::StandardButton eButton, int nTimeoutMs)
{
    QTimer *pTimer = new QTimer;
    QElapsedTimer *pClock = new QElapsedTimer;
    pClock->start();
    QObject::connect(pTimer, &QObject::destroyed, [pClock]() { delete pClock; });
    QObject::connect(pTimer, &QTimer::timeout, [pTimer, pClock, eButton, nTimeoutMs]() {
        for (QWidget *pWidget : QApplication::topLevelWidgets()) {
            QMessageBox *pBox = qobject_cast<QMessageBox *>(pWidget);
            if (pBox && pBox->isVisible() && pBox->button(eButton)) {
                pBox->button(eButton)->click();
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
}

QString uniqueName(const QString &strPrefix)
{
    return strPrefix + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000)
        + QString::number(QRandomGenerator::global()->bounded(1000));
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
