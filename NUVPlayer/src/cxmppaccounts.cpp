/*
 * Keeps one XMPP session of the service account and works through a queue of account requests,
 * with only the request at the head exchanging stanzas. A request is queued by enqueue(), its
 * answers come back through the client extension to answered(), and once a round has nothing
 * outstanding decide() sends the next round or ends the request. finish() takes a request out of
 * the queue, runs its callback and has next() start the one behind it. When an open session is
 * lost, requests not yet under way are kept for the next one; when a session cannot be opened, the
 * waiting ones fail.
 */
#include "cxmppaccounts.h"

#include "CPlayerLog.h"
#include "CUnitConfig.h"

#include <QDomElement>
#include <QRandomGenerator>
#include <QSslCertificate>
#include <QSslSocket>
#include <QXmlStreamWriter>

#include <utility>

#include <QXmppClient.h>
#include <QXmppClientExtension.h>
#include <QXmppConfiguration.h>
#include <QXmppDiscoveryIq.h>
#include <QXmppIq.h>
#include <QXmppPresence.h>
#include <QXmppRosterManager.h>
#include <QXmppUtils.h>
#include <QXmppVCardManager.h>

namespace {

const char *const scCommandsNs = "http://jabber.org/protocol/commands";
const char *const scDataNs = "jabber:x:data";
const char *const scAdminNs = "http://jabber.org/protocol/admin";
const char *const scStanzasNs = "urn:ietf:params:xml:ns:xmpp-stanzas";
// Pause before the session is opened again when no request is waiting. A new request does not sit
// it out: enqueue() stops the timer and connects at once.
const int snReconnectMs = 2000;

// One administration command (XEP-0133) with its form filled in, executed in
// one step: ejabberd takes a submitted form with the first request.
class CAdminCommandIq : public QXmppIq
{
public:
    CAdminCommandIq(const QString &strCommand, const QList<QPair<QString, QString>> &lstFields)
        : QXmppIq(QXmppIq::Set)
        , mstrCommand(strCommand)
        , mlstFields(lstFields)
    {
    }

protected:
    // The values pass through the stream writer, which escapes them, so an ampersand in a password
    // or name stays text and cannot change the form.
    void toXmlElementFromChild(QXmlStreamWriter *pWriter) const override
    {
        pWriter->writeStartElement(QStringLiteral("command"));
        pWriter->writeDefaultNamespace(QLatin1String(scCommandsNs));
        pWriter->writeAttribute(QStringLiteral("node"), QLatin1String(scAdminNs) + QLatin1Char('#') + mstrCommand);
        pWriter->writeAttribute(QStringLiteral("action"), QStringLiteral("execute"));
        pWriter->writeStartElement(QStringLiteral("x"));
        pWriter->writeDefaultNamespace(QLatin1String(scDataNs));
        pWriter->writeAttribute(QStringLiteral("type"), QStringLiteral("submit"));
        pWriter->writeStartElement(QStringLiteral("field"));
        pWriter->writeAttribute(QStringLiteral("var"), QStringLiteral("FORM_TYPE"));
        pWriter->writeAttribute(QStringLiteral("type"), QStringLiteral("hidden"));
        pWriter->writeTextElement(QStringLiteral("value"), QLatin1String(scAdminNs));
        pWriter->writeEndElement();
        for (const auto &oField : mlstFields) {
            pWriter->writeStartElement(QStringLiteral("field"));
            pWriter->writeAttribute(QStringLiteral("var"), oField.first);
            pWriter->writeTextElement(QStringLiteral("value"), oField.second);
            pWriter->writeEndElement();
        }
        pWriter->writeEndElement();
        pWriter->writeEndElement();
    }

private:
    QString mstrCommand;
    QList<QPair<QString, QString>> mlstFields;
};

} // namespace

// Takes the server's answers to this object's iqs before the library's own
// managers see them (the discovery manager would take a disco answer).
class CAccountsExtension : public QXmppClientExtension
{
public:
    explicit CAccountsExtension(CXmppAccounts *pOwner) : mpOwner(pOwner) {}

    // Returns true only when answered() knows the iq's id; everything else goes on to the client's
    // other extensions. Incoming get and set iqs are requests, not answers, and are left alone.
    bool handleStanza(const QDomElement &oStanza) override
    {
        if (oStanza.tagName() != QLatin1String("iq"))
            return false;
        const QString strType = oStanza.attribute(QStringLiteral("type"));
        if (strType != QLatin1String("result") && strType != QLatin1String("error"))
            return false;
        QString strCondition;
        const QDomElement oError = oStanza.firstChildElement(QStringLiteral("error"));
        // The condition is the name of the first child in the stanza error namespace, such as
        // "conflict" or "item-not-found". The text element shares that namespace but holds only a
        // description, so it is passed over.
        for (QDomElement oChild = oError.firstChildElement(); !oChild.isNull(); oChild = oChild.nextSiblingElement()) {
            if (oChild.namespaceURI() == QLatin1String(scStanzasNs) && oChild.tagName() != QLatin1String("text")) {
                strCondition = oChild.tagName();
                break;
            }
        }
        // An answer without a command, such as a disco result, gives null elements from here on.
        // QDom returns empty strings for those, so the status stays empty and bOnline false
        // without further checks.
        const QDomElement oCommand = oStanza.firstChildElement(QStringLiteral("command"));
        const QString strStatus = oCommand.attribute(QStringLiteral("status"));
        // "user-stats": the resources of the account's sessions online.
        bool bOnline = false;
        const QDomElement oForm = oCommand.firstChildElement(QStringLiteral("x"));
        for (QDomElement oField = oForm.firstChildElement(QStringLiteral("field")); !oField.isNull();
             oField = oField.nextSiblingElement(QStringLiteral("field"))) {
            if (oField.attribute(QStringLiteral("var")) != QLatin1String("onlineresources"))
                continue;
            // The field being there is not enough: it may carry an empty value when there is no
            // session, so one value with text in it is needed.
            for (QDomElement oValue = oField.firstChildElement(QStringLiteral("value")); !oValue.isNull();
                 oValue = oValue.nextSiblingElement(QStringLiteral("value")))
                bOnline = bOnline || !oValue.text().trimmed().isEmpty();
        }
        return mpOwner->answered(oStanza.attribute(QStringLiteral("id")), strType, strCondition, strStatus, bOnline);
    }

private:
    CXmppAccounts *mpOwner;
};

CXmppAccounts::CXmppAccounts(QObject *pParent)
    : QObject(pParent)
{
    mpClient = new QXmppClient(this);
    // Nothing of the stream (passwords included) goes to any log.
    mpClient->setLogger(nullptr);
    // No roster: the service account is no room member and wants none of
    // the room's presences.
    for (QXmppClientExtension *pExtension : mpClient->extensions()) {
        // (removeExtension() deletes it.)
        if (qobject_cast<QXmppRosterManager *>(pExtension) || qobject_cast<QXmppVCardManager *>(pExtension))
            mpClient->removeExtension(pExtension);
    }
    mpExtension = new CAccountsExtension(this);
    mpClient->insertExtension(0, mpExtension);
    connect(mpClient, &QXmppClient::connected, this, &CXmppAccounts::sessionUp);
    // The reason comes first (error), the end of the stream after it: a
    // connection that never opened ends without a disconnected() signal, so
    // the state decides.
    connect(mpClient, &QXmppClient::error, this, [this](QXmppClient::Error eError) {
        // Only noted here. The disconnected state that follows reads it, reports it and clears it.
        mstrLastError = QStringLiteral("the XMPP server cannot be reached");
        if (eError == QXmppClient::XmppStreamError)
            mstrLastError = QStringLiteral("the XMPP server refused the service account's session (%1)")
                                .arg(int(mpClient->xmppStreamError()));
        else if (eError == QXmppClient::KeepAliveError)
            mstrLastError = QStringLiteral("the XMPP server stopped answering");
    });
    connect(mpClient, &QXmppClient::stateChanged, this, [this](QXmppClient::State eState) {
        if (eState != QXmppClient::DisconnectedState)
            return;
        // While closing, the end of the stream is expected: it is neither logged nor followed by a
        // new connection. The callback is taken out before it runs, so a second state change
        // cannot run it again.
        if (mbClosing) {
            mbUp = false;
            if (const std::function<void()> fnClosed = std::exchange(mfnClosed, nullptr))
                fnClosed();
            return;
        }
        const QString strWhy = mstrLastError.isEmpty() ? QStringLiteral("the XMPP server closed the session")
                                                       : mstrLastError;
        // Cleared so that a later close without an error of its own is not logged with this
        // reason.
        mstrLastError.clear();
        sessionDown(strWhy);
    });
    mcReconnect.setSingleShot(true);
    connect(&mcReconnect, &QTimer::timeout, this, &CXmppAccounts::openSession);
    openSession();
}

CXmppAccounts::~CXmppAccounts()
{
    // Callbacks may refer to what is going away with this object's owner:
    // none runs any more.
    for (const Request &pRequest : qAsConst(mlstQueue))
        pRequest->fnDone = nullptr;
    mlstQueue.clear();
    // The signals are cut before the stream is closed; otherwise the disconnected state could run
    // the handlers above on an object already being destroyed.
    mpClient->disconnect(this);
    mpClient->disconnectFromServer();
}

// Draws 24 characters from 62. The array's size counts the terminating zero, 63 in all, so one is
// subtracted and bounded() yields indexes 0 to 61.
QString CXmppAccounts::drawPassword()
{
    static const char scAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString strPassword;
    for (int i = 0; i < 24; ++i)
        strPassword += QLatin1Char(scAlphabet[QRandomGenerator::system()->bounded(int(sizeof(scAlphabet) - 1))]);
    return strPassword;
}

// Accepts 1 to 128 characters of printable ASCII, the blank included. A tab (0x09) or an accented
// letter such as 0xE9 is refused.
bool CXmppAccounts::isPlainPassword(const QString &strPassword)
{
    if (strPassword.isEmpty() || strPassword.size() > 128)
        return false;
    for (const QChar c : strPassword) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

// Both must hold: mbUp is this object's own record, cleared by openSession() and sessionDown(),
// while the client reports on the stream itself.
bool CXmppAccounts::isLoggedIn() const
{
    return mbUp && mpClient->isAuthenticated();
}

// Fails the queued requests first, running their callbacks within this call, and then ends the
// stream. fnClosed may be empty.
void CXmppAccounts::close(const std::function<void()> &fnClosed)
{
    // Set before the callbacks below run: a request one of them makes is then refused by
    // enqueue(), and openSession() does nothing any more.
    mbClosing = true;
    mcReconnect.stop();
    // A copy is walked because finish() removes each request from the queue itself.
    const QList<Request> lstWaiting = mlstQueue;
    for (const Request &pRequest : lstWaiting)
        finish(pRequest, Result::Failed, QStringLiteral("the display program is stopping"));
    // With no stream open no state change would follow, and fnClosed would wait for one in vain;
    // it is posted to the event loop instead.
    if (mpClient->state() == QXmppClient::DisconnectedState) {
        QTimer::singleShot(0, this, [fnClosed]() {
            if (fnClosed)
                fnClosed();
        });
        return;
    }
    // Stored before disconnecting, so that the state handler finds it even if the change is
    // signalled within that call.
    mfnClosed = fnClosed;
    mpClient->disconnectFromServer();
}

// Does nothing unless the client is fully disconnected. The constructor, the timer, enqueue() and
// sessionDown() may therefore all ask for a session without starting a second connection.
void CXmppAccounts::openSession()
{
    if (mbClosing || mpClient->state() != QXmppClient::DisconnectedState)
        return;
    mbUp = false;
    mstrDomain = CUnitConfig::xmppDomain();
    QXmppConfiguration oConfig;
    oConfig.setHost(CUnitConfig::stringValue(QStringLiteral("xmpp/host"), QStringLiteral("127.0.0.1")));
    oConfig.setPort(quint16(CUnitConfig::intValue(QStringLiteral("xmpp/port"), 5222)));
    oConfig.setDomain(mstrDomain);
    oConfig.setUser(QStringLiteral("nuvadmin"));
    oConfig.setPassword(CUnitConfig::stringValue(QStringLiteral("accounts/service_password"),
                                                 QStringLiteral("t4skbr2e659")));
    // A random resource keeps a new session from clashing with an earlier one of the same account
    // that the server may still hold open.
    QString strResource = QStringLiteral("admission-");
    strResource += QString::number(QRandomGenerator::system()->generate64(), 16);
    oConfig.setResource(strResource);
    // Reconnecting is left to sessionDown() and mcReconnect, which know whether requests are
    // waiting; the library's own attempts would compete with them.
    oConfig.setAutoReconnectionEnabled(false);
    // TLS whenever the server offers it; the unit's own certificate is
    // pinned when the installation names it, as the clients do.
    oConfig.setStreamSecurityMode(QXmppConfiguration::TLSEnabled);
    const QString strCa = CUnitConfig::stringValue(QStringLiteral("xmpp/ca_certificate"));
    if (!strCa.isEmpty())
        oConfig.setCaCertificates(QSslCertificate::fromPath(strCa));
    // The session's first presence goes to the server alone, never to the
    // room: an unavailable presence addressed to the domain.
    QXmppPresence oFirst(QXmppPresence::Unavailable);
    oFirst.setTo(mstrDomain);
    mpClient->connectToServer(oConfig, oFirst);
}

void CXmppAccounts::sessionUp()
{
    mbUp = true;
    // Every request is a few small stanzas answered at once: no Nagle wait
    // for the acknowledgement of the previous one.
    if (auto *pSocket = mpClient->findChild<QSslSocket *>())
        pSocket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Requests queued while the connection was being made start here.
    next();
}

// Handles two cases that mbUp tells apart: a working session was lost, or an attempt never led to
// one. The flag is read before it is cleared for that reason.
void CXmppAccounts::sessionDown(const QString &strWhy)
{
    const bool bWasUp = mbUp;
    mbUp = false;
    // A failed attempt with nobody waiting is not logged, or a server that stays down would add a
    // line at every retry, 2 seconds apart.
    if (bWasUp || !mlstQueue.isEmpty())
        CPlayerLog::write(QStringLiteral("XMPP service session: ") + strWhy, true);
    if (bWasUp) {
        // A request whose step was on its way gets no answer on a new
        // session: it fails. The others go to the next session, opened now.
        if (!mlstQueue.isEmpty() && mlstQueue.first()->inFlight())
            finish(mlstQueue.first(), Result::Failed, strWhy);
        // Posted rather than called, since this runs inside the client's own state signal.
        if (!mlstQueue.isEmpty())
            QTimer::singleShot(0, this, &CXmppAccounts::openSession);
        else if (!mcReconnect.isActive())
            mcReconnect.start(snReconnectMs);
        return;
    }
    // The session could not be opened: the admissions waiting for it are
    // refused now rather than at their time limit. The next request tries
    // again, and so does the timer meanwhile.
    const QList<Request> lstWaiting = mlstQueue;
    for (const Request &pRequest : lstWaiting)
        finish(pRequest, Result::Failed, strWhy);
    // A callback above may already have queued a new request and begun to connect. The timer does
    // no harm then: openSession() returns while the client is not disconnected.
    if (!mcReconnect.isActive())
        mcReconnect.start(snReconnectMs);
}

// Gives the account strUser of the unit's domain this password, making the account if there is
// none. With bAnew an existing account is deleted first instead of having its password changed.
// With bHolder a session of the name that is online does not stop the request; without it the
// result is InUse.
void CXmppAccounts::setPassword(const QString &strUser, const QString &strPassword, const Done &fnDone, bool bAnew,
                                bool bHolder)
{
    Request pRequest(new SRequest);
    pRequest->strUser = strUser;
    pRequest->strPassword = strPassword;
    pRequest->fnDone = fnDone;
    pRequest->bAnew = bAnew;
    pRequest->bHolder = bHolder;
    enqueue(pRequest);
}

// Reports Set when the account is gone, which includes one that never existed. No check or online
// query is made first.
void CXmppAccounts::removeAccount(const QString &strUser, const Done &fnDone)
{
    Request pRequest(new SRequest);
    pRequest->strUser = strUser;
    pRequest->fnDone = fnDone;
    pRequest->bRemoveOnly = true;
    enqueue(pRequest);
}

// Takes a request in or turns it down, in both cases returning before the result is known. A
// request turned down is not kept, so its callback is copied into the posted function.
void CXmppAccounts::enqueue(const Request &pRequest)
{
    if (mbClosing) {
        const Done fnDone = pRequest->fnDone;
        QTimer::singleShot(0, this, [fnDone]() {
            if (fnDone)
                fnDone(Result::Failed, QStringLiteral("the display program is stopping"));
        });
        return;
    }
    if (mlstQueue.size() >= snMaxWaiting) {
        const Done fnDone = pRequest->fnDone;
        QTimer::singleShot(0, this, [fnDone]() {
            if (fnDone)
                fnDone(Result::Failed, QStringLiteral("too many admissions are waiting for the XMPP server"));
        });
        return;
    }
    pRequest->pLimit = new QTimer(this);
    pRequest->pLimit->setSingleShot(true);
    // The timer's function holds only a weak reference: a strong one would keep a finished request
    // alive for as long as its timer exists.
    QWeakPointer<SRequest> pWeak = pRequest;
    connect(pRequest->pLimit, &QTimer::timeout, this, [this, pWeak]() {
        if (const Request pLate = pWeak.toStrongRef())
            finish(pLate, Result::Failed, QStringLiteral("the XMPP server did not answer in time"));
    });
    // The limit runs from the moment of queueing, so it covers the wait for a session and for the
    // requests ahead as well as the server's answers.
    pRequest->pLimit->start(snRequestTimeoutMs);
    mlstQueue.append(pRequest);
    if (mpClient->state() == QXmppClient::DisconnectedState) {
        mcReconnect.stop();
        openSession();
    }
    // The first round of a request that need not wait goes out now: it
    // carries no password, and the server answers it while the caller goes
    // on (a handshake stores its rows meanwhile). Its answers come through
    // the event loop, never within this call; a round the stream did not
    // take is sent again from next().
    if (mlstQueue.size() == 1 && isLoggedIn()) {
        pRequest->bQueried = sendRound(pRequest, firstRound(pRequest));
        // sendRound() notes each id before sending it. Left in place after a failure, they would
        // make the request look in flight, and next() would wait for answers that cannot come.
        if (!pRequest->bQueried)
            pRequest->hashWaiting.clear();
    }
    // Never from within the call: the caller may still be setting up.
    QTimer::singleShot(0, this, &CXmppAccounts::next);
}

// May be called at any time and more than once: it acts only with a session, a queued request and
// no answer outstanding. A head request whose first round enqueue() has already sent is left
// alone.
void CXmppAccounts::next()
{
    if (!isLoggedIn() || mlstQueue.isEmpty())
        return;
    const Request pRequest = mlstQueue.first();
    if (!pRequest->inFlight())
        decide(pRequest);
}

// Check and Online travel together, which saves a round trip. A holder is allowed to be online, so
// that question is not asked for one.
QList<CXmppAccounts::Step> CXmppAccounts::firstRound(const Request &pRequest)
{
    if (pRequest->bRemoveOnly)
        return {Step::Delete};
    if (pRequest->bHolder)
        return {Step::Check};
    return {Step::Check, Step::Online};
}

bool CXmppAccounts::sendRound(const Request &pRequest, const QList<Step> &lstSteps)
{
    // The answers of the round before are dropped here, because decide() tells the stage of a
    // request by which steps have an answer.
    pRequest->hashWaiting.clear();
    pRequest->hashAnswers.clear();
    for (const Step eStep : lstSteps) {
        // Steps sent before the failing one may already be on their way; both callers treat the
        // whole round as not sent.
        if (!sendStep(pRequest, eStep))
            return false;
    }
    // Out now, not on the event loop's next turn.
    if (auto *pSocket = mpClient->findChild<QSslSocket *>())
        pSocket->flush();
    return true;
}

bool CXmppAccounts::sendStep(const Request &pRequest, Step eStep)
{
    const QString strJid = pRequest->strUser + QLatin1Char('@') + mstrDomain;
    // The number rises with each stanza ("adm1", "adm2"), so a late answer from an earlier round
    // or request does not match an id now waited for.
    const QString strIqId = QStringLiteral("adm%1").arg(++mnNextId);
    pRequest->hashWaiting.insert(strIqId, eStep);
    if (eStep == Step::Check) {
        // The name alone: a name the server cannot take is answered with an
        // error here, before a password travels.
        QXmppDiscoveryIq oIq;
        oIq.setType(QXmppIq::Get);
        oIq.setQueryType(QXmppDiscoveryIq::InfoQuery);
        oIq.setTo(strJid);
        oIq.setId(strIqId);
        return mpClient->sendPacket(oIq);
    }
    if (eStep == Step::Online) {
        CAdminCommandIq oIq(QStringLiteral("user-stats"), {{QStringLiteral("accountjid"), strJid}});
        oIq.setTo(mstrDomain);
        oIq.setId(strIqId);
        return mpClient->sendPacket(oIq);
    }
    if (eStep == Step::Delete) {
        // This form's field is named in the plural, "accountjids", unlike the singular one of the
        // other commands here.
        CAdminCommandIq oIq(QStringLiteral("delete-user"), {{QStringLiteral("accountjids"), strJid}});
        oIq.setTo(mstrDomain);
        oIq.setId(strIqId);
        return mpClient->sendPacket(oIq);
    }
    QList<QPair<QString, QString>> lstFields{{QStringLiteral("accountjid"), strJid},
                                             {QStringLiteral("password"), pRequest->strPassword}};
    // Only the form that adds a user asks for the password twice.
    if (eStep == Step::Add)
        lstFields.append({QStringLiteral("password-verify"), pRequest->strPassword});
    CAdminCommandIq oIq(eStep == Step::Add ? QStringLiteral("add-user") : QStringLiteral("change-user-password"),
                        lstFields);
    oIq.setTo(mstrDomain);
    oIq.setId(strIqId);
    return mpClient->sendPacket(oIq);
}

bool CXmppAccounts::answered(const QString &strId, const QString &strType, const QString &strCondition,
                             const QString &strStatus, bool bOnline)
{
    if (mlstQueue.isEmpty() || strId.isEmpty())
        return false;
    // Held as a shared pointer of its own, not as a reference into the queue: decide() may finish
    // the request and remove it there while it is still in use here.
    const Request pRequest = mlstQueue.first();
    const auto it = pRequest->hashWaiting.find(strId);
    if (it == pRequest->hashWaiting.end())
        return false;
    SAnswer oAnswer;
    oAnswer.bResult = strType == QLatin1String("result");
    oAnswer.bCompleted = strStatus == QLatin1String("completed");
    oAnswer.bOnline = bOnline;
    oAnswer.strCondition = strCondition;
    // An error without a known condition is reported by its type, so a failure text has something
    // to show.
    oAnswer.strWhy = strCondition.isEmpty() ? strType : strCondition;
    pRequest->hashAnswers.insert(int(it.value()), oAnswer);
    pRequest->hashWaiting.erase(it);
    // Answers are stored by step, so their order of arrival does not matter; the decision waits
    // for the last one of the round.
    if (!pRequest->inFlight())
        decide(pRequest);
    return true;
}

// Picks the next move from the answers of the round just completed. For an existing account
// without bAnew the path is Check and Online, then Add, which is answered with "conflict", then
// Change. With bAnew the second round is Delete and Add, and there is no third.
void CXmppAccounts::decide(const Request &pRequest)
{
    const auto send = [this, &pRequest](const QList<Step> &lstSteps) {
        if (!sendRound(pRequest, lstSteps))
            finish(pRequest, Result::Failed, QStringLiteral("the request could not be sent to the XMPP server"));
    };
    if (!pRequest->bQueried) {
        pRequest->bQueried = true;
        send(firstRound(pRequest));
        return;
    }
    const QHash<int, SAnswer> &hash = pRequest->hashAnswers;
    // A result alone is not enough: a command can also answer with the status "executing", which
    // means it expects a further step and has changed nothing yet.
    const auto done = [](const SAnswer &o) { return o.bResult && o.bCompleted; };
    // No such account is as good as one removed.
    const auto removed = [&done](const SAnswer &o) { return done(o) || o.strCondition == QLatin1String("item-not-found"); };
    if (pRequest->bRemoveOnly) {
        const SAnswer oDelete = hash.value(int(Step::Delete));
        if (removed(oDelete))
            finish(pRequest, Result::Set, QString());
        else
            finish(pRequest, Result::Failed,
                   QStringLiteral("the XMPP server did not remove the account (%1)").arg(oDelete.strWhy));
        return;
    }
    if (hash.contains(int(Step::Check))) {
        const SAnswer oCheck = hash.value(int(Step::Check));
        // Only whether the query succeeded counts; what the disco result contains is not looked
        // at.
        if (!oCheck.bResult) {
            finish(pRequest, Result::Failed,
                   QStringLiteral("the XMPP server takes no account of that name (%1)").arg(oCheck.strWhy));
            return;
        }
        if (!pRequest->bHolder) {
            const SAnswer oOnline = hash.value(int(Step::Online));
            // No clear answer ends the request instead of passing for offline, since going on
            // could replace the password of a name in use.
            if (!done(oOnline)) {
                finish(pRequest, Result::Failed,
                       QStringLiteral("the XMPP server did not say whether the name is online (%1)").arg(oOnline.strWhy));
                return;
            }
            if (oOnline.bOnline) {
                finish(pRequest, Result::InUse, QStringLiteral("a session of the name is online"));
                return;
            }
        }
        if (pRequest->bAnew)
            send({Step::Delete, Step::Add});
        else
            send({Step::Add});
        return;
    }
    // Reached only after an Add that met an existing account, so this answer settles the request.
    if (hash.contains(int(Step::Change))) {
        const SAnswer oChange = hash.value(int(Step::Change));
        if (done(oChange))
            finish(pRequest, Result::Set, QString());
        else
            finish(pRequest, Result::Failed,
                   QStringLiteral("the XMPP server did not change the password (%1)").arg(oChange.strWhy));
        return;
    }
    if (pRequest->bAnew) {
        const SAnswer oDelete = hash.value(int(Step::Delete));
        if (!removed(oDelete)) {
            finish(pRequest, Result::Failed,
                   QStringLiteral("the XMPP server did not remove the account (%1)").arg(oDelete.strWhy));
            return;
        }
    }
    const SAnswer oAdd = hash.value(int(Step::Add));
    if (done(oAdd))
        finish(pRequest, Result::Set, QString());
    else if (oAdd.strCondition == QLatin1String("conflict") && !pRequest->bAnew)
        send({Step::Change});
    else
        finish(pRequest, Result::Failed,
               QStringLiteral("the XMPP server did not make the account (%1)").arg(oAdd.strWhy));
}

// Ends a queued request with its result. One no longer in the queue is ignored, so an answer, the
// time limit and a closing session may each call this and the callback still runs once.
void CXmppAccounts::finish(const Request &pRequest, Result eResult, const QString &strWhy)
{
    const int nIndex = mlstQueue.indexOf(pRequest);
    if (nIndex < 0)
        return;
    mlstQueue.removeAt(nIndex);
    if (pRequest->pLimit) {
        pRequest->pLimit->stop();
        // Deleted later because this may be running from that very timer's timeout signal.
        pRequest->pLimit->deleteLater();
        pRequest->pLimit = nullptr;
    }
    // An answer still on its way for this request is not taken for the next.
    pRequest->hashWaiting.clear();
    pRequest->strPassword.clear();
    const Done fnDone = pRequest->fnDone;
    pRequest->fnDone = nullptr;
    // Only the head's leaving makes room for another. A request further back that ran out of time
    // leaves the exchange at the head undisturbed.
    if (nIndex == 0)
        QTimer::singleShot(0, this, &CXmppAccounts::next);
    // Last of all, when the queue and the request are settled: the callback may well call back
    // into this object, for instance to queue another request.
    if (fnDone)
        fnDone(eResult, strWhy);
}
