#include "PresentPeer.h"

#include "CUnitConfig.h"

#include <QSslCertificate>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>
#include <QXmppRegisterIq.h>
#include <QXmppRegistrationManager.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

static QXmppConfiguration peerConfig()
{
    QXmppConfiguration oConfig;
    oConfig.setHost(QStringLiteral("127.0.0.1"));
    oConfig.setPort(CUnitConfig::intValue(QStringLiteral("xmpp/port"), 5222));
    oConfig.setDomain(QStringLiteral("127.0.0.1"));
    oConfig.setAutoReconnectionEnabled(false);
    const QString strCa = CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"));
    // With a CA path the server certificate is checked against it; without one, TLS errors are
    // ignored so that a self-signed server still connects.
    if (!strCa.isEmpty())
        oConfig.setCaCertificates(QSslCertificate::fromPath(strCa));
    else
        oConfig.setIgnoreSslErrors(true);
    return oConfig;
}

PresentPeer::PresentPeer(QObject *pParent)
    : QObject(pParent)
{
    mcClock.start();
}

PresentPeer::~PresentPeer()
{
    logout();
}

// Uses its own short-lived client, so a session held in mpClient is not disturbed. A refusal (-1)
// and a timeout (still 0) both return false.
bool PresentPeer::registerInBand(const QString &strUser, const QString &strPassword)
{
    QXmppClient oClient;
    QXmppRegistrationManager *pManager = new QXmppRegistrationManager;
    // The client takes ownership of the manager, hence no delete here.
    oClient.addExtension(pManager);
    pManager->setRegisterOnConnectEnabled(true);
    int nResult = 0;
    QObject::connect(pManager, &QXmppRegistrationManager::registrationFormReceived,
                     [pManager, strUser, strPassword](const QXmppRegisterIq &oForm) {
                         QXmppRegisterIq oAnswer = oForm;
                         // The answer keeps the rest of the server's form but drops the data form,
                         // leaving the plain username and password fields to carry the account.
                         oAnswer.setForm(QXmppDataForm());
                         oAnswer.setUsername(strUser);
                         oAnswer.setPassword(strPassword);
                         pManager->setRegistrationFormToSend(oAnswer);
                         pManager->sendCachedRegistrationForm();
                     });
    QObject::connect(pManager, &QXmppRegistrationManager::registrationSucceeded, [&nResult]() { nResult = 1; });
    QObject::connect(pManager, &QXmppRegistrationManager::registrationFailed,
                     [&nResult](const QXmppStanza::Error &) { nResult = -1; });
    oClient.connectToServer(peerConfig());
    QElapsedTimer oTimer;
    oTimer.start();
    // Signals arrive only while events are processed, so a plain sleep here would always time out.
    while (nResult == 0 && oTimer.elapsed() < 10000)
        QTest::qWait(20);
    oClient.disconnectFromServer();
    return nResult == 1;
}

// Success means the roster arrived, not merely that the connection opened. After a timeout the
// client stays in mpClient until logout or the next login.
bool PresentPeer::login(const QString &strUser, const QString &strPassword, const QString &strStatus,
                        const QString &strResource)
{
    logout();
    mstrUser = strUser;
    QXmppConfiguration oConfig = peerConfig();
    oConfig.setJid(strUser + QStringLiteral("@127.0.0.1"));
    oConfig.setResource(strResource);
    oConfig.setPassword(strPassword);
    mpClient = new QXmppClient(this);
    bool bRoster = false;
    connect(&mpClient->rosterManager(), &QXmppRosterManager::rosterReceived, this, [&bRoster]() { bRoster = true; });
    connect(mpClient, &QXmppClient::messageReceived, this, &PresentPeer::onMessage);
    QXmppPresence oPresence(QXmppPresence::Available);
    oPresence.setStatusText(strStatus);
    mpClient->connectToServer(oConfig, oPresence);
    QElapsedTimer oTimer;
    oTimer.start();
    while (!bRoster && oTimer.elapsed() < 10000)
        QTest::qWait(20);
    return bRoster;
}

void PresentPeer::setStatus(const QString &strStatus)
{
    if (!mpClient)
        return;
    // Starting from the current presence keeps its other fields when the status text changes.
    QXmppPresence oPresence = mpClient->clientPresence();
    oPresence.setType(QXmppPresence::Available);
    oPresence.setStatusText(strStatus);
    mpClient->setClientPresence(oPresence);
}

void PresentPeer::logout()
{
    if (!mpClient)
        return;
    mpClient->disconnectFromServer();
    // Deferred deletion lets this run even from a slot called by the client itself.
    mpClient->deleteLater();
    mpClient = nullptr;
}

void PresentPeer::send(const QString &strTo, const QString &strSubject, const QString &strBody)
{
    if (!mpClient)
        return;
    QXmppMessage oMessage;
    oMessage.setType(QXmppMessage::Chat);
    oMessage.setTo(strTo);
    oMessage.setSubject(strSubject);
    oMessage.setBody(strBody);
    mpClient->sendPacket(oMessage);
}

// Presences are ordered by resource, so with "desk" and "phone" both available the text of "desk"
// is returned. An empty result can also mean an available contact without a status text.
QString PresentPeer::statusOf(const QString &strBareJid) const
{
    if (!mpClient)
        return QString();
    const QMap<QString, QXmppPresence> mapPresences = mpClient->rosterManager().getAllPresencesForBareJid(strBareJid);
    for (const QXmppPresence &oPresence : mapPresences)
        if (oPresence.type() == QXmppPresence::Available)
            return oPresence.statusText();
    return QString();
}

void PresentPeer::onMessage(const QXmppMessage &oMessage)
{
    // Stanzas with neither subject nor body, such as typing notifications, are not recorded.
    if (oMessage.body().isEmpty() && oMessage.subject().isEmpty())
        return;
    mlstReceived << Received{oMessage.subject(), oMessage.body(), QXmppUtils::jidToBareJid(oMessage.from()),
                             mcClock.elapsed()};
}

// The search includes nFrom, so passing the last hit plus one finds the next: with matches at 0
// and 3, nFrom 1 gives 3. A null body matches any text, an empty non-null one only an empty body.
int PresentPeer::find(const QString &strSubject, const QString &strBody, int nFrom) const
{
    for (int n = qMax(0, nFrom); n < mlstReceived.size(); ++n)
        if (mlstReceived.at(n).strSubject == strSubject && (strBody.isNull() || mlstReceived.at(n).strBody == strBody))
            return n;
    return -1;
}

int PresentPeer::count(const QString &strSubject, const QString &strBody) const
{
    int nCount = 0;
    for (const Received &o : mlstReceived)
        if (o.strSubject == strSubject && (strBody.isNull() || o.strBody == strBody))
            ++nCount;
    return nCount;
}
