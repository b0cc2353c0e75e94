/*
 * Plays an XMPP client for the tests through QXmpp, and manages the server accounts such clients
 * log in with. Server address, port and certificate come from the unit's configuration, so it has
 * to be in place before an account is made or a peer logs in. An account is set first, then
 * login() opens the session, whose message handler fills two parallel lists, messages and arrival
 * times, that the query methods read. Account changes and the separate sender run as child
 * processes, while admission goes over a plain TCP socket. The long waits turn the event loop, so
 * handlers of the calling test can run in the middle of a call.
 */
#include "XmppPeer.h"

#include "CRegisterRecord.h"
#include "CUnitConfig.h"
#include "TestEnv.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QTcpSocket>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppPingIq.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>

#include <unistd.h>

namespace {

// Settings common to the peers' sessions; login() adds user, password and resource. The
// configuration is read anew at each call, so a changed value counts from the next login.
QXmppConfiguration baseConfiguration()
{
    QXmppConfiguration oConfig;
    oConfig.setHost(CUnitConfig::stringValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1")));
    oConfig.setPort(CUnitConfig::intValue(QStringLiteral("xmpp/port"), 5222));
    oConfig.setDomain(XmppPeer::domain());
    // A session that drops stays down, so isConnected() shows the loss instead of a silent second
    // login.
    oConfig.setAutoReconnectionEnabled(false);
    const QString strCa = CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"));
    if (!strCa.isEmpty())
        oConfig.setCaCertificates(QSslCertificate::fromPath(strCa));
    else
        oConfig.setIgnoreSslErrors(true);
    return oConfig;
}

} // namespace

XmppPeer::XmppPeer(QObject *pParent)
    : QObject(pParent)
{
}

qint64 XmppPeer::elapsedMs()
{
    // Started by whichever call comes first, so values count from that moment and mean nothing
    // outside this process.
    static const QElapsedTimer s_cClock = []() {
        QElapsedTimer cClock;
        cClock.start();
        return cClock;
    }();
    return s_cClock.elapsed();
}

XmppPeer::~XmppPeer()
{
    // Still turns the event loop until the session has closed, so deleting a logged-in peer can
    // run other handlers and take up to knTestWaitMs.
    logout();
}

QString XmppPeer::domain()
{
    return CUnitConfig::stringValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1"));
}

QString XmppPeer::uniqueName(const QString &strPrefix)
{
    // The process id separates test programs running at once, the counter separates calls within
    // one, and the random part covers a process id used again on a server that kept its accounts.
    // Prefix "w", process 4321, first call and random 77 give "w4321x0x77"; without the "x"
    // between them, 12 and 3 would read the same as 1 and 23.
    static QAtomicInt s_nCounter;
    return strPrefix + QString::number(::getpid()) + QLatin1Char('x') + QString::number(s_nCounter.fetchAndAddRelaxed(1))
        + QLatin1Char('x') + QString::number(QRandomGenerator::global()->bounded(100000));
}

// lstPrefix stays empty here, so the account tool runs directly; a caller that needs it run under
// another command fills that in on the returned copy.
XmppPeer::AccountServer XmppPeer::servicesServer(const QString &strDomain)
{
    AccountServer oServer;
    oServer.strHost = CUnitConfig::stringValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1"));
    oServer.nPort = CUnitConfig::intValue(QStringLiteral("xmpp/port"), 5222);
    oServer.strDomain = strDomain.isEmpty() ? domain() : strDomain;
    const QString strCa = CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"));
    if (!strCa.isEmpty())
        oServer.lstCa << strCa;
    // The second unit's domain has a certificate of its own beside it.
    const QString strCa2 = TestEnv::varDir() + QStringLiteral("/services/ejabberd/etc/c2.pem");
    if (QFileInfo::exists(strCa2))
        oServer.lstCa << strCa2;
    oServer.strServicePassword = CUnitConfig::stringValue(QStringLiteral("accounts/service_password"));
    return oServer;
}

bool XmppPeer::registerAccount(const QString &strUser, const QString &strPassword)
{
    return registerAccount(servicesServer(), strUser, strPassword);
}

bool XmppPeer::registerAccount(const AccountServer &oServer, const QString &strUser, const QString &strPassword)
{
    QStringList lstArgs = oServer.lstPrefix;
    lstArgs << QStringLiteral("/usr/bin/python3") << TestEnv::sourceDir() + QStringLiteral("/scripts/xmpp_accounts.py")
            << QStringLiteral("--host") << oServer.strHost << QStringLiteral("--port") << QString::number(oServer.nPort)
            << QStringLiteral("--domain") << oServer.strDomain;
    for (const QString &strCa : oServer.lstCa)
        lstArgs << QStringLiteral("--ca") << strCa;
    QProcess oTool;
    oTool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The first word is the program to start: python3 when lstPrefix is empty. With a prefix of
    // "ip netns exec <name>" it is "ip", and python3 moves into its arguments.
    const QString strProgram = lstArgs.takeFirst();
    oTool.start(strProgram, lstArgs);
    if (!oTool.waitForStarted(10000))
        return false;
    oTool.write((oServer.strServicePassword + QLatin1Char('\n') + strUser + QLatin1Char('\t') + strPassword
                 + QLatin1Char('\n'))
                    .toUtf8());
    // Ends the tool's input once the lines above are written, so that reading to the end of input
    // finishes.
    oTool.closeWriteChannel();
    // Bounds for a busy machine, where ejabberd answers slowly; the event
    // loop runs meanwhile.
    if (!QTest::qWaitFor([&oTool]() { return oTool.state() == QProcess::NotRunning; }, 60000)) {
        oTool.kill();
        // Collects the killed process before oTool leaves scope, since a QProcess must not be
        // destroyed while its program runs.
        oTool.waitForFinished(3000);
        return false;
    }
    // A zero exit status alone is not enough: the tool must also have printed "set" with this
    // user's name.
    return oTool.exitStatus() == QProcess::NormalExit && oTool.exitCode() == 0
        && oTool.readAllStandardOutput().contains("set " + strUser.toUtf8());
}

QString XmppPeer::admitVisitor(const QString &strUser, const QString &strVisitorPassword, const QString &strRoomCode,
                               const QString &strHost, int nTimeoutMs)
{
    // The write below is made before the connection stands; QTcpSocket buffers it and sends it
    // once the event loop has connected. A refused connection is not noticed separately, so it
    // returns "" after the full nTimeoutMs.
    QTcpSocket oSocket;
    oSocket.connectToHost(strHost, 9984);
    // The client's protocol level of today.
    oSocket.write(CRegisterRecord(strUser, strVisitorPassword, strRoomCode, strHost, QStringLiteral("15")).bytes());
    QByteArray baReply;
    // TCP may deliver the reply in pieces, so they are gathered until the closing tag is there and
    // parsed as a whole.
    QObject::connect(&oSocket, &QTcpSocket::readyRead, [&]() { baReply += oSocket.readAll(); });
    if (!QTest::qWaitFor([&]() { return baReply.contains("</Register>"); }, nTimeoutMs))
        return QString();
    const CRegisterRecord oReply = CRegisterRecord::parse(QString::fromUtf8(baReply));
    return oReply.UN == QLatin1String("1") ? oReply.P4 : QString();
}

bool XmppPeer::unregisterAccount(const QString &strUser)
{
    const QString strDir = TestEnv::varDir() + QStringLiteral("/services/ejabberd");
    QProcess oProcess;
    // The three folders make ejabberdctl address the services' own server rather than one
    // installed on the machine.
    oProcess.start(QStringLiteral("ejabberdctl"),
                   QStringList() << QStringLiteral("--config-dir") << strDir + QStringLiteral("/etc")
                                 << QStringLiteral("--logs") << strDir + QStringLiteral("/log")
                                 << QStringLiteral("--spool") << strDir + QStringLiteral("/db")
                                 << QStringLiteral("unregister") << strUser << domain());
    // The control program starts an Erlang node of its own.
    return TestEnv::waitEnded(oProcess, 60000) && oProcess.exitCode() == 0;
}

XmppPeer *XmppPeer::registerNew(const QString &strPrefix, const QString &strPassword)
{
    const QString strUser = uniqueName(strPrefix);
    if (!registerAccount(strUser, strPassword))
        return nullptr;
    return fixed(strUser, strPassword);
}

// The peer has no parent, so the caller owns it and deletes it. Deleting it on failure also ends a
// session that came up halfway, through the destructor's logout().
XmppPeer *XmppPeer::fixed(const QString &strUser, const QString &strPassword)
{
    XmppPeer *pPeer = new XmppPeer;
    if (!pPeer->login(strUser, strPassword, QString(), QStringLiteral("peer"))) {
        delete pPeer;
        return nullptr;
    }
    return pPeer;
}

bool XmppPeer::login(const QString &strUser, const QString &strPassword, const QString &strStatus,
                     const QString &strResource)
{
    // Messages of an earlier session stay in the lists; a test that wants a fresh start calls
    // clear().
    logout();
    mstrUser = strUser;
    QXmppConfiguration oConfig = baseConfiguration();
    oConfig.setUser(strUser);
    oConfig.setPassword(strPassword);
    oConfig.setResource(strResource);
    mpClient = new QXmppClient(this);
    bool bRoster = false;
    // bRoster lives on this call's stack, so this connection is cut again before returning; a
    // later roster signal would otherwise write to a dead variable.
    const QMetaObject::Connection oRoster = connect(mpClient->findExtension<QXmppRosterManager>(),
                                                    &QXmppRosterManager::rosterReceived,
                                                    this, [&bRoster]() { bRoster = true; });
    // Connected before connectToServer(), so that messages the server hands over right at login
    // are recorded too. Both lists grow together here, which entry() relies on to pair a message
    // with its time.
    connect(mpClient, &QXmppClient::messageReceived, this, [this](const QXmppMessage &oMessage) {
        mlstReceived.append(oMessage);
        mlstArrivedMs.append(elapsedMs());
    });
    QXmppPresence oPresence(QXmppPresence::Available);
    oPresence.setStatusText(strStatus);
    mpClient->connectToServer(oConfig, oPresence);
    // Connected alone is not enough, because statusOf() and fullJidOf() look presences up through
    // the roster manager. Presences of others may still arrive after the roster, so a test waits
    // for those itself.
    const bool bOk = QTest::qWaitFor([&]() { return mpClient->isConnected() && bRoster; }, 30000);
    disconnect(oRoster);
    return bOk;
}

void XmppPeer::logout()
{
    if (!mpClient)
        return;
    // The handlers stay connected during this wait, so messages arriving while the session closes
    // are still recorded.
    if (mpClient->state() != QXmppClient::DisconnectedState) {
        mpClient->disconnectFromServer();
        waitOrSay([this]() { return mpClient->state() == QXmppClient::DisconnectedState; }, knTestWaitMs,
                  "the XMPP session to close");
    }
    mpClient->disconnect(this);
    // Deferred, so that a logout() called from one of the client's own signals does not destroy it
    // under that signal. With mpClient null, the sending and presence methods do nothing until the
    // next login().
    mpClient->deleteLater();
    mpClient = nullptr;
}

void XmppPeer::setStatus(const QString &strStatus)
{
    if (!mpClient)
        return;
    // Starts from the current presence, so its other fields are kept. Setting the type to
    // available also brings the peer back after leave().
    QXmppPresence oPresence = mpClient->clientPresence();
    oPresence.setType(QXmppPresence::Available);
    oPresence.setStatusText(strStatus);
    mpClient->setClientPresence(oPresence);
}

void XmppPeer::leave()
{
    // Sent as a bare packet because setClientPresence() with an unavailable presence makes QXmpp
    // close the session.
    if (mpClient)
        mpClient->sendPacket(QXmppPresence(QXmppPresence::Unavailable));
}

// Returns without waiting for delivery; roundTrip() to the same client tells when the message has
// been handled. Without a session the message is dropped silently.
void XmppPeer::send(const QString &strTo, const QString &strSubject, const QString &strBody)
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

bool XmppPeer::roundTrip(const QString &strJid, int nTimeoutMs)
{
    if (!mpClient)
        return false;
    // A bare JID can be resolved once that account's presence has reached this peer; before that
    // the call fails at once, without waiting for nTimeoutMs.
    const QString strTo = strJid.contains(QLatin1Char('/')) ? strJid : fullJidOf(strJid);
    if (strTo.isEmpty())
        return false;
    QXmppPingIq oPing;
    oPing.setTo(strTo);
    const QString strId = oPing.id();
    bool bAnswered = false;
    // A result, or an error from a client that does not do pings: either
    // comes only after what was sent before it.
    const QMetaObject::Connection oConnection =
        connect(mpClient, &QXmppClient::iqReceived, this, [&](const QXmppIq &oIq) {
            if (oIq.id() == strId && (oIq.type() == QXmppIq::Result || oIq.type() == QXmppIq::Error))
                bAnswered = true;
        });
    mpClient->sendPacket(oPing);
    const bool bInTime = QTest::qWaitFor([&]() { return bAnswered; }, nTimeoutMs);
    // The handler refers to this call's locals, so it must be gone before they are, above all
    // after a timeout, when the answer may still come.
    disconnect(oConnection);
    return bInTime;
}

QString XmppPeer::statusOf(const QString &strBareJid) const
{
    if (!mpClient)
        return QString();
    const QMap<QString, QXmppPresence> mapPresences =
        mpClient->findExtension<QXmppRosterManager>()->getAllPresencesForBareJid(strBareJid);
    // The map is keyed by resource and sorted, so with "laptop" and "peer" both available the text
    // of "laptop" is returned. An empty result can mean no available resource or an empty status
    // text.
    for (const QXmppPresence &oPresence : mapPresences)
        if (oPresence.type() == QXmppPresence::Available)
            return oPresence.statusText();
    return QString();
}

QString XmppPeer::fullJidOf(const QString &strBareJid) const
{
    if (!mpClient)
        return QString();
    const QMap<QString, QXmppPresence> mapPresences =
        mpClient->findExtension<QXmppRosterManager>()->getAllPresencesForBareJid(strBareJid);
    const QString strOwn = mpClient->configuration().resource();
    for (auto it = mapPresences.constBegin(); it != mapPresences.constEnd(); ++it)
        if (it.value().type() == QXmppPresence::Available && it.key() != strOwn)
            return strBareJid + QLatin1Char('/') + it.key();
    return QString();
}

// nIndex must be a valid index of mlstReceived. Suppose a test empties that list directly after 3
// messages and 2 more arrive: there are 5 times for 2 messages, and index 0 reads time 5 - 2 + 0 =
// 3, the fourth arrival, which is its own.
XmppPeer::Received XmppPeer::entry(int nIndex) const
{
    const QXmppMessage &oMessage = mlstReceived.at(nIndex);
    return Received{oMessage.subject(), oMessage.body(), QXmppUtils::jidToBareJid(oMessage.from()), oMessage.from(),
                    // Aligned from the end: a test may empty mlstReceived itself.
                    mlstArrivedMs.value(mlstArrivedMs.size() - mlstReceived.size() + nIndex)};
}

QList<XmppPeer::Received> XmppPeer::messages() const
{
    QList<Received> lstOut;
    for (int n = 0; n < mlstReceived.size(); ++n)
        lstOut << entry(n);
    return lstOut;
}

QList<XmppPeer::Received> XmppPeer::withSubject(const QString &strSubject) const
{
    QList<Received> lstOut;
    for (int n = 0; n < mlstReceived.size(); ++n)
        if (mlstReceived.at(n).subject() == strSubject)
            lstOut << entry(n);
    return lstOut;
}

int XmppPeer::count(const QString &strSubject, const QString &strBody) const
{
    int nCount = 0;
    // Null and empty differ here: QString() matches any body, while QString("") counts just the
    // messages whose body is empty.
    for (const QXmppMessage &oMessage : mlstReceived)
        if (oMessage.subject() == strSubject && (strBody.isNull() || oMessage.body() == strBody))
            ++nCount;
    return nCount;
}

int XmppPeer::received(const QString &strSubject, const QString &strBody) const
{
    // Leaves the body out when it is empty, so that count() sees a null string and matches any
    // body.
    return strBody.isEmpty() ? count(strSubject) : count(strSubject, strBody);
}

int XmppPeer::find(const QString &strSubject, const QString &strBody, int nFrom) const
{
    // A negative nFrom searches from the start and one past the end finds nothing. Passing the
    // last hit plus 1 steps on to the next match.
    for (int n = qMax(0, nFrom); n < mlstReceived.size(); ++n)
        if (mlstReceived.at(n).subject() == strSubject && (strBody.isNull() || mlstReceived.at(n).body() == strBody))
            return n;
    return -1;
}

void XmppPeer::clear()
{
    mlstReceived.clear();
    mlstArrivedMs.clear();
}

bool XmppPeer::sendFromProcess(const QString &strUser, const QString &strPassword, const QString &strStatus,
                               const QString &strTo, const QList<QPair<QString, QString>> &lstWords, int nTimeoutMs)
{
    // The resource is a fresh unique name, so this login does not displace a session the same
    // account already has under another resource. The time limit is passed in whole seconds: 60000
    // becomes 60.
    QStringList lstArgs{QStringLiteral(XMPP_WORDS_SCRIPT),
                        CUnitConfig::stringValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1")),
                        strUser + QLatin1Char('@') + domain() + QStringLiteral("/") + uniqueName(QStringLiteral("w")),
                        QStringLiteral("-"), strStatus, strTo, QString::number(nTimeoutMs / 1000)};
    for (const auto &oWord : lstWords)
        lstArgs << oWord.first << oWord.second;
    QProcess oProcess;
    oProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    oProcess.start(QStringLiteral("/usr/bin/python3"), lstArgs);
    if (!oProcess.waitForStarted(5000))
        return false;
    // The password through its standard input, never on its command line.
    oProcess.write((strPassword + QLatin1Char('\n')).toUtf8());
    oProcess.closeWriteChannel();
    // Waits 5 s longer than the limit handed to the script, which leaves it room to give up and
    // report by itself before it is killed.
    const bool bEnded = QTest::qWaitFor([&] { return oProcess.state() == QProcess::NotRunning; }, nTimeoutMs + 5000);
    if (!bEnded) {
        oProcess.kill();
        oProcess.waitForFinished(3000);
        return false;
    }
    // Success needs the script's "done" on its output as well as a clean exit.
    return oProcess.exitStatus() == QProcess::NormalExit && oProcess.exitCode() == 0
        && oProcess.readAllStandardOutput().contains("done");
}
