/*
 * Registers accounts on the test XMPP server and plays a logged-in member against it, blocking the
 * caller while a local loop pumps Qt events to let the replies in. registerAccount works on a
 * client of its own, so it can run before login, which opens the session that setStatus, leave and
 * send write to. Incoming messages gather in mlstReceived whenever events are processed, and
 * received counts matches there.
 */
#include "TrackingPeer.h"

#include "CUnitConfig.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTimer>

#include <QXmppConfiguration.h>
#include <QXmppPresence.h>
#include <QXmppRegisterIq.h>
#include <QXmppRegistrationManager.h>
#include <QXmppRosterManager.h>

#include <unistd.h>

namespace {

QXmppConfiguration baseConfiguration()
{
    QXmppConfiguration oConfig;
    oConfig.setHost(CUnitConfig::stringValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1")));
    oConfig.setPort(CUnitConfig::intValue(QStringLiteral("xmpp/port"), 5222));
    oConfig.setDomain(TrackingPeer::domain());
    oConfig.setStreamSecurityMode(QXmppConfiguration::TLSEnabled);
    // With no path set, the CA list of the configuration is left as it is.
    const QString strCa = CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"));
    if (!strCa.isEmpty())
        oConfig.setCaCertificates(QSslCertificate::fromPath(strCa));
    // A dropped session stays down, so no automatic reconnect can undo the disconnected state
    // logout waits for.
    oConfig.setAutoReconnectionEnabled(false);
    return oConfig;
}

// Runs the event loop until bDone or the limit.
template <typename F>
bool waitFor(F fnDone, int nTimeoutMs)
{
    // The limit is tested between passes, so a slow slot can overrun it. fnDone runs at least
    // twice, the last time after the loop so that a result from the final pass still counts; it
    // must have no side effects.
    QElapsedTimer oTimer;
    oTimer.start();
    while (!fnDone() && oTimer.elapsed() < nTimeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return fnDone();
}

} // namespace

TrackingPeer::TrackingPeer(QObject *pParent)
    : QObject(pParent)
{
    connect(&mcClient, &QXmppClient::messageReceived, this,
            [this](const QXmppMessage &oMessage) { mlstReceived.append(oMessage); });
    QXmppRosterManager *pRoster = mcClient.findExtension<QXmppRosterManager>();
    connect(pRoster, &QXmppRosterManager::rosterReceived, this, [this]() { mbRoster = true; });
}

TrackingPeer::~TrackingPeer()
{
    logout();
}

QString TrackingPeer::domain()
{
    return CUnitConfig::stringValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1"));
}

// With prefix plain, process 4321, a first call and random 77 the name is plain4321x0x77. The x
// keeps the numbers apart: without it, counter 1 with random 23 and counter 12 with random 3 would
// both end in 123.
QString TrackingPeer::uniqueName(const QString &strPrefix)
{
    static QAtomicInt s_nCounter;
    return strPrefix + QString::number(::getpid()) + QLatin1Char('x') + QString::number(s_nCounter.fetchAndAddRelaxed(1))
        + QLatin1Char('x') + QString::number(QRandomGenerator::global()->bounded(100000));
}

bool TrackingPeer::registerAccount(const QString &strUser, const QString &strPassword)
{
    QXmppClient oClient;
    QXmppRegistrationManager *pRegistration = new QXmppRegistrationManager;
    oClient.addExtension(pRegistration);
    // Makes the connection ask for the registration form instead of logging in, which is why the
    // configuration needs no user or password here.
    pRegistration->setRegisterOnConnectEnabled(true);
    int nResult = 0;   // 1 ok, -1 failed
    connect(pRegistration, &QXmppRegistrationManager::registrationFormReceived, &oClient,
            [&](const QXmppRegisterIq &) {
                QXmppRegisterIq oForm;
                oForm.setUsername(strUser);
                oForm.setPassword(strPassword);
                pRegistration->setRegistrationFormToSend(oForm);
                pRegistration->sendCachedRegistrationForm();
            });
    connect(pRegistration, &QXmppRegistrationManager::registrationSucceeded, &oClient, [&]() { nResult = 1; });
    connect(pRegistration, &QXmppRegistrationManager::registrationFailed, &oClient,
            [&](const QXmppStanza::Error &) { nResult = -1; });
    connect(&oClient, &QXmppClient::error, &oClient, [&](QXmppClient::Error) {
        // The first verdict stands: a connection error after a success does not turn it into a
        // failure. No verdict within 15 s leaves 0, which returns false.
        if (nResult == 0)
            nResult = -1;
    });
    oClient.connectToServer(baseConfiguration());
    waitFor([&]() { return nResult != 0; }, 15000);
    oClient.disconnectFromServer();
    return nResult == 1;
}

bool TrackingPeer::login(const QString &strUser, const QString &strPassword, const QString &strStatus,
                         const QString &strResource)
{
    mstrUser = strUser;
    // Cleared before connecting, or the roster of an earlier session would satisfy the wait below
    // too early.
    mbRoster = false;
    QXmppConfiguration oConfig = baseConfiguration();
    oConfig.setUser(strUser);
    oConfig.setPassword(strPassword);
    oConfig.setResource(strResource);
    QXmppPresence oPresence(QXmppPresence::Available);
    oPresence.setStatusText(strStatus);
    mcClient.connectToServer(oConfig, oPresence);
    return waitFor([this]() { return mcClient.isConnected() && mbRoster; }, 15000);
}

void TrackingPeer::logout()
{
    // Also true while still connecting, so a login that timed out is torn down too.
    if (mcClient.state() != QXmppClient::DisconnectedState) {
        mcClient.disconnectFromServer();
        waitFor([this]() { return mcClient.state() == QXmppClient::DisconnectedState; }, 5000);
    }
}

void TrackingPeer::setStatus(const QString &strStatus)
{
    QXmppPresence oPresence(QXmppPresence::Available);
    oPresence.setStatusText(strStatus);
    mcClient.sendPacket(oPresence);
}

void TrackingPeer::leave()
{
    QXmppPresence oPresence(QXmppPresence::Unavailable);
    mcClient.sendPacket(oPresence);
}

void TrackingPeer::send(const QString &strTo, const QString &strSubject, const QString &strBody)
{
    QXmppMessage oMessage;
    oMessage.setType(QXmppMessage::Chat);
    oMessage.setTo(strTo);
    oMessage.setSubject(strSubject);
    oMessage.setBody(strBody);
    mcClient.sendPacket(oMessage);
}

int TrackingPeer::received(const QString &strSubject, const QString &strBody) const
{
    int n = 0;
    for (const QXmppMessage &oMessage : mlstReceived)
        if (oMessage.subject() == strSubject && (strBody.isEmpty() || oMessage.body() == strBody))
            ++n;
    return n;
}
