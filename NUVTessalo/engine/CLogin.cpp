#include "CLogin.h"

#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CUnitConfig.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslSocket>

#include <QXmppConfiguration.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>
#include <QXmppTransferManager.h>
#include <QXmppUtils.h>

CLogin::CLogin(CNUVMaster *pMaster, QObject *)
    : QObject(nullptr)
    , mpMaster(pMaster)
{
}

CLogin::~CLogin()
{
    CNUVFunc::WriteLog(QStringLiteral("CLS"), QStringLiteral("D"));
    releaseClient();
    CNUVFunc::WriteLog(QStringLiteral("CLE"), QStringLiteral("D"));
}

void CLogin::releaseClient()
{
    if (!mpClient)
        return;
    mpClient->disconnect(this);
    mpClient->disconnectFromServer();
    // The transfer manager is an extension of the client and goes with it.
    mpClient->deleteLater();
    mpClient = nullptr;
    mpRoster = nullptr;
    mpTransfer = nullptr;
}

void CLogin::loginCallRoster(const QString &strHost, const QString &strUser, const QString &,
                             const QString &strPassword)
{
    CNUVFunc::WriteLog(QStringLiteral("CLLCR"), strHost);
    mstrHost = strHost;
    mstrUser = strUser;
    mstrPassword = strPassword;
    mstrJid = mstrUser + QLatin1Char('@') + mstrHost;
    CNUVFunc::WriteLog(QStringLiteral("CLLCR"), QStringLiteral("ID"));
    mpMaster->mpData->mstrOwnJid = mstrJid;
    CreateClient();
}

void CLogin::loginCallAdvanceRoster(const QString &strSpare, const QString &strPassword,
                                    const QString &strUser, const QString &strHost)
{
    mstrSpare = strSpare;
    mstrPassword = strPassword;
    mstrUser = strUser;
    mstrHost = strHost;
}

void CLogin::CreateClient()
{
    CNUVFunc::WriteLog(QStringLiteral("CLSCCS"), QStringLiteral("CC"));
    releaseClient();

    mnPort = CUnitConfig::intValue(QStringLiteral("xmpp/port"), 5222);
    QXmppConfiguration oConfig;
    oConfig.setHost(mstrHost);
    oConfig.setPort(mnPort);
    oConfig.setJid(mstrJid);
    oConfig.setResource(sessionResource());
    oConfig.setPassword(mstrPassword);
    oConfig.setAutoReconnectionEnabled(false);
    oConfig.setKeepAliveTimeout(10);
    // TLS whenever the unit offers it; the unit's own certificate is pinned
    // when the installation names it, otherwise the system's CAs decide.
    oConfig.setStreamSecurityMode(QXmppConfiguration::TLSEnabled);
    const QString strCa = CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"));
    if (!strCa.isEmpty())
        oConfig.setCaCertificates(QSslCertificate::fromPath(strCa));

    mpClient = new QXmppClient;
    // The login is a string of small exchanges, each answered at once: no
    // Nagle wait for the acknowledgement of the one before.
    if (auto *pSocket = mpClient->findChild<QSslSocket *>())
        connect(pSocket, &QAbstractSocket::connected, pSocket,
                [pSocket]() { pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    mpTransfer = new QXmppTransferManager;
    mpTransfer->setProxy(QStringLiteral("proxy.") + mstrHost);
    mpClient->addExtension(mpTransfer);
    mpTransfer->setSupportedMethods(QXmppTransferJob::SocksMethod);
    mpTransfer->setProxyOnly(true);

    mnKeepAliveMisses = -1;

    QXmppPresence oPresence = mpClient->clientPresence();
    oPresence.setType(QXmppPresence::Available);
    oPresence.setStatusText(QStringLiteral("NotPresenting|") + mpMaster->mpData->mstrGroupId);
    mpClient->connectToServer(oConfig, oPresence);
    CNUVFunc::WriteLog(QStringLiteral("CLSCCS"), QStringLiteral("STXT"));

    // Queued: the library sends the first presence only after its connected()
    // handlers return (see OnSlotClientConnected).
    connect(mpClient, &QXmppClient::connected, this, &CLogin::OnSlotClientConnected, Qt::QueuedConnection);
    connect(mpClient, &QXmppClient::disconnected, this, &CLogin::OnSlotDisconnectedRecived);
    connect(mpClient, &QXmppClient::messageReceived, this, &CLogin::onSlotMessagerecived);
    connect(mpClient, &QXmppClient::error, this, &CLogin::onSlotErrorOccured);
}

QString CLogin::sessionResource()
{
    QString strResource = QStringLiteral("s");
    for (int i = 0; i < 4; ++i)
        strResource += QString::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, QLatin1Char('0'));
    return strResource;
}

bool CLogin::sameSession(const QString &strFullJid, const QString &strOther)
{
    const QString strResource = QXmppUtils::jidToResource(strFullJid);
    return !strResource.isEmpty() && strResource == QXmppUtils::jidToResource(strOther)
        && !CNUVFunc::NUVCompareString(QXmppUtils::jidToBareJid(strFullJid), QXmppUtils::jidToBareJid(strOther));
}

void CLogin::OnSlotClientConnected()
{
    mpMaster->mpData->mmapOwnDetails.clear();
    mpMaster->mpData->mstrUnitSessionJid.clear();
    if (!mpClient || !mpClient->isConnected())
        return;
    // The room unit's own session is this one; a participant learns the
    // unit's from the room's presence.
    if (mpMaster->mbGateway)
        mpMaster->mpData->mstrUnitSessionJid = mpClient->configuration().jid();
    // The first presence is in the stream's socket by now: send it before the
    // session setup (the relay start and its wait, the preferences, the
    // location table) holds the event loop, so the room sees us at once.
    // Nothing from the server can come before it: presences and messages
    // answer our own first presence, so the roster signals below miss none.
    if (auto *pSocket = mpClient->findChild<QSslSocket *>())
        pSocket->flush();
    mpMaster->loginSuccess(true);
    CNUVFunc::WriteLog(QStringLiteral("CLSCC"), QStringLiteral("OSCC"));
    mpRoster = mpClient->findExtension<QXmppRosterManager>();
    if (mpRoster) {
        connect(mpRoster, &QXmppRosterManager::itemAdded, this, &CLogin::onSlotRosterItemAdded, Qt::UniqueConnection);
        connect(mpRoster, &QXmppRosterManager::itemChanged, this, &CLogin::onSlotRosterItemChanged, Qt::UniqueConnection);
        connect(mpRoster, &QXmppRosterManager::itemRemoved, this, &CLogin::onSlotRosterItemRemoved, Qt::UniqueConnection);
        connect(mpRoster, &QXmppRosterManager::rosterReceived, this, &CLogin::OnSlotRosterRecived, Qt::UniqueConnection);
        connect(mpRoster, &QXmppRosterManager::presenceChanged, this, &CLogin::OnSlotPresenceChanged, Qt::UniqueConnection);
    }
}

void CLogin::OnSlotDisconnectedRecived()
{
    const int nError = mpClient ? int(mpClient->socketError()) : -1;
    CNUVFunc::WriteLog(QStringLiteral("CLSDR"), QString::number(nError) + QStringLiteral("CD"));
    if (mpMaster->mbGateway)
        mpMaster->mpData->mstrUnitSessionJid.clear();
    // A logout or an error with a text has ended the session already.
    if (mpMaster->mbLoggedIn)
        emit SessionLost();
}

QString CLogin::socketErrorText(int nSocketError, const QString &strAppName, QString *pstrLog)
{
    static const char *const s_aLog[] = {
        "CRE", "RCE", "HNFE", "SAE", "SRE", "STE", "DTLE", "NE", "AIUE", "SANAE",
        "USOE", "UNSOE", "PARE", "SHFE", "PCRE", "PCRE", "PCTE", "PNFE", "PPE" };
    if (pstrLog)
        *pstrLog = (nSocketError >= 0 && nSocketError <= 18) ? QString::fromLatin1(s_aLog[nSocketError]) : QString();
    switch (nSocketError) {
    case 0:
        return strAppName + tr(" not reachable - Please try after some time (Check Network if problem persists). ");
    case 1:
        return tr("Error 10 Network timed out.");
    case 7:
        return tr("Error 11 Network timed out.");
    case 11:
        return tr("Error 12 Network timed out.");
    case 13:
        // The unit's certificate was not trusted: the session never starts,
        // and the user must learn why instead of waiting at the form.
        return tr("Error 14 Secure connection to the room unit failed: its certificate is not trusted.");
    default:
        return QString();
    }
}

QString CLogin::streamErrorText(int nCondition, QString *pstrLog)
{
    static const char *const s_aLog[] = {
        "BDR", "CNF", "FNI", "FBD", "GN", "ISE", "INF", "JMF", "NA", "NAll", "NA",
        "PR", "RU", "RD", "RR", "RSNF", "RST", "RC", "SU", "SR", "UC", "UR" };
    if (pstrLog)
        *pstrLog = (nCondition >= 0 && nCondition <= 21) ? QString::fromLatin1(s_aLog[nCondition]) : QString();
    if (nCondition == 10)
        return tr("You are not authorized to login.Please try after some time.");
    return QString();
}

void CLogin::onSlotErrorOccured(QXmppClient::Error eError)
{
    if (!mpClient)
        return;
    QString strLog;
    QString strText;
    switch (eError) {
    case QXmppClient::SocketError:
        strText = socketErrorText(int(mpClient->socketError()), mpMaster->mpData->mstrAppName, &strLog);
        if (!strLog.isEmpty())
            CNUVFunc::WriteLog(QStringLiteral("CLSEO"), strLog);
        break;
    case QXmppClient::XmppStreamError: {
        const int nCondition = int(mpClient->xmppStreamError());
        strText = streamErrorText(nCondition, &strLog);
        if (!strLog.isEmpty())
            CNUVFunc::WriteLog(QStringLiteral("CLSEO"), strLog);
        if (nCondition == 0)
            mpClient->disconnectFromServer();
        break;
    }
    case QXmppClient::KeepAliveError:
        // The library ends the stream itself on a missed keep-alive answer,
        // so a miss that leaves the client unconnected is final: the session
        // is gone and the user is told at once instead of waiting for misses
        // that can no longer come.
        if (mnKeepAliveMisses > 0 || !mpClient->isConnected())
            strText = tr("Error 13 Network timed out.");
        else
            ++mnKeepAliveMisses;
        CNUVFunc::WriteLog(QStringLiteral("CLSEO"), QStringLiteral("PING ") + QString::number(mnKeepAliveMisses));
        break;
    default:
        return;
    }
    if (!strText.isEmpty())
        emit ErrorGenrated(strText, 0);
}

// The stanza goes out only on a live stream: the library's own presence
// setter would open a dropped stream again, and nothing reconnects a session.
void CLogin::SendNewPresence(const QString &strStatus, int nKind)
{
    if (!mpMaster->mbLoggedIn || !mpClient || !mpClient->isConnected())
        return;
    QXmppPresence oPresence = mpClient->clientPresence();
    oPresence.setType(nKind == 1 ? QXmppPresence::Available : QXmppPresence::Unavailable);
    oPresence.setStatusText(strStatus);
    mpClient->sendPacket(oPresence);
}

void CLogin::NUVSendMessage(const QString &strBody, const QString &strSubject, const QString &strTo)
{
    CNUVFunc::WriteLog(QStringLiteral("CLWSM"), QStringLiteral("WSM"));
    if (!mpClient)
        return;
    if (mpMaster && strSubject == QLatin1String("Command") && strBody == QLatin1String("Present"))
        mpMaster->NoteDisplayGrant(QXmppUtils::jidToBareJid(strTo));
    QXmppMessage oMessage;
    oMessage.setType(QXmppMessage::Chat);
    oMessage.setSubject(strSubject);
    oMessage.setBody(strBody);
    oMessage.setTo(strTo);
    oMessage.setStamp(QDateTime::currentDateTime());
    mpClient->sendPacket(oMessage);
}

// The command dispatcher (onSlotMessagerecived) and the participant tracker
// (OnSlotPresenceChanged) are in CLoginDispatch.cpp.

void CLogin::onSlotRosterItemAdded(const QString &)
{
    CNUVFunc::WriteLog(QStringLiteral("CLSRIA"), QStringLiteral("SRIA"));
}

void CLogin::onSlotRosterItemChanged(const QString &) {}
void CLogin::onSlotRosterItemRemoved(const QString &) {}
void CLogin::onSlotLogmessage(QXmppLogger::MessageType, const QString &) {}

void CLogin::OnSlotRosterRecived()
{
    const int nCount = mpRoster ? mpRoster->getRosterBareJids().size() : 0;
    CNUVFunc::WriteLog(QStringLiteral("CLSRR"), QStringLiteral("SRR") + QString::number(nCount));
}
