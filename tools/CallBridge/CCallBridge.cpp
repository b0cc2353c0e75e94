/*
 * Serves call panels over TCP around one call status that all of them share. A connection passes
 * the connection limit and an address check, then its first bytes go through a gate, and after
 * that each read is taken as one command. Commands that change the call, and events of the call
 * client, set mstrState and go to every connected panel through reply(); queries are answered on
 * the asking socket alone. Reading from a panel pauses while too many replies wait for it, and
 * resumes as they drain.
 */
#include "CCallBridge.h"

#include "CConnectionLimit.h"
#include "CRoomPeers.h"
#include "CUnitKey.h"

#include <QDateTime>
#include <QHostAddress>
#include <QTimer>
#include <QXmlStreamWriter>

#include <cstdio>

namespace {

// Properties of a panel's socket: its address is in the room's peers; its
// first command was looked at.
const char *const kListed = "tessaloListed";
const char *const kChecked = "tessaloChecked";

// One of the bridge's commands: its peer is a client, not one that only
// keeps the connection open with whatever it sends.
bool isCommand(const QByteArray &baCommand)
{
    // Only "call|" may carry more text. Two commands that arrive in one read, such as
    // "users|getstatus|", match nothing here.
    return baCommand == "users|" || baCommand == "getstatus|" || baCommand.startsWith("call|")
        || baCommand == "answercall|" || baCommand == "endcall|";
}

} // namespace

// The first contact is the bridge's own account, so the order of lstContacts matters to
// onCommand().
CCallBridge::CCallBridge(const QStringList &lstContacts, QObject *pParent)
    : QTcpServer(pParent)
    , mlstContacts(lstContacts)
{
    CConnectionLimit::Limits oLimits;
    oLimits.nTotal = DefaultMaxConnections;
    oLimits.nPerAddress = DefaultMaxConnectionsPerAddress;
    oLimits.nFirstRecordS = DefaultFirstRecordS;
    mpLimit = new CConnectionLimit(QStringLiteral("CallBridge"), QStringLiteral("call/bridge_"), oLimits, this);
    mpLimit->watch(this);
}

// Flushed line by line, because standard output into a pipe is otherwise held back until its
// buffer fills.
void CCallBridge::report(const QString &strLine)
{
    std::fputs(strLine.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The writer escapes characters such as an ampersand in a name. Without contacts the result is an
// empty users element.
QString CCallBridge::ContactList() const
{
    QString strDocument;
    QXmlStreamWriter oWriter(&strDocument);
    oWriter.writeStartElement(QStringLiteral("users"));
    for (const QString &strName : mlstContacts)
        oWriter.writeTextElement(QStringLiteral("user"), strName);
    oWriter.writeEndElement();
    return strDocument;
}

// The socket is not handed to the server's queue of pending connections; its signals are wired
// here and it is a child of the bridge.
void CCallBridge::incomingConnection(qintptr nSocket)
{
    QTcpSocket *pSocket = new QTcpSocket(this);
    if (!pSocket->setSocketDescriptor(nSocket)) {
        delete pSocket;
        return;
    }
    if (!mpLimit->admit(pSocket))
        return;
    // The unit's own programs connect from the unit itself; from anywhere
    // else only the paired units and the room's members.
    const bool bFromUnit = pSocket->peerAddress().isEqual(pSocket->localAddress(), QHostAddress::ConvertV4MappedToIPv4);
    const bool bListed = RoomPeers::listed(pSocket->peerAddress().toString());
    // Comparing both ends of the connection covers loopback as well as the unit's network address.
    // It shows only that the peer runs on this machine; which program it is gets checked in
    // onReadable().
    if (!bFromUnit && !bListed) {
        refuse(pSocket, "neither a paired unit nor a member of the room");
        return;
    }
    // Kept for onReadable(), so a later change of the room's members does not alter a connection
    // already open.
    pSocket->setProperty(kListed, bListed);
    // Bounded, so that a panel that is not read keeps its commands in its
    // own socket.
    pSocket->setReadBufferSize(64 * 1024);
    // An entry turns null when its socket is deleted, and reply() skips it.
    mlstPanels << pSocket;
    connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() { onReadable(pSocket); });
    // Qt does not repeat readyRead for bytes already waiting, so a paused panel is picked up again
    // here, once its replies are down to 128 KiB. The timer has the socket as its context and
    // lapses if that is deleted first.
    connect(pSocket, &QTcpSocket::bytesWritten, this, [this, pSocket]() {
        if (pSocket->bytesToWrite() <= MaxQueuedBytes / 2 && pSocket->bytesAvailable() > 0)
            QTimer::singleShot(0, pSocket, [this, pSocket]() { onReadable(pSocket); });
    });
    connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
    // The pointer serves only as a key. A leftover gate could otherwise be taken over by a new
    // socket at the same address.
    connect(pSocket, &QObject::destroyed, this, [this, pSocket]() { mhashGates.remove(pSocket); });
}


// Prints at most one line a second: of five refusals in quick succession the first is printed, and
// the next line after that second adds "4 more". The address is read before abort() clears it, and
// deletion is deferred because the socket may be in the middle of emitting a signal.
void CCallBridge::refuse(QTcpSocket *pSocket, const char *pszWhy)
{
    const qint64 nNow = QDateTime::currentMSecsSinceEpoch();
    if (nNow - mnLastRefusalMs >= 1000) {
        QString strLine = QStringLiteral("refused %1: %2").arg(pSocket->peerAddress().toString(), QLatin1String(pszWhy));
        if (mnRefusalsUnreported > 0)
            strLine += QStringLiteral(" (and %1 more refused since the last line)").arg(mnRefusalsUnreported);
        report(strLine);
        mnLastRefusalMs = nNow;
        mnRefusalsUnreported = 0;
    } else {
        ++mnRefusalsUnreported;
    }
    pSocket->abort();
    pSocket->deleteLater();
}

void CCallBridge::onReadable(QTcpSocket *pSocket)
{
    // Its replies wait to be read: its commands wait in its socket.
    if (pSocket->bytesToWrite() > MaxQueuedBytes)
        return;
    QByteArray baCommand = pSocket->readAll();
    if (baCommand.isEmpty())
        return;
    if (!pSocket->property(kChecked).toBool()) {
        // The first bytes: the unit key of the unit's own programs, or an
        // HTTP request (a web page on the unit), which is closed.
        switch (mhashGates[pSocket].take(pSocket, baCommand)) {
        // The gate stays in the hash, so the next read goes on with the same one.
        case CUnitKey::Gate::Undecided:
            return;
        case CUnitKey::Gate::HttpRequest:
            mhashGates.remove(pSocket);
            refuse(pSocket, "an HTTP request");
            return;
        case CUnitKey::Gate::WrongKey:
            mhashGates.remove(pSocket);
            refuse(pSocket, "a wrong unit key");
            return;
        case CUnitKey::Gate::OwnProgram:
        case CUnitKey::Gate::Peer:
            break;
        }
        mhashGates.remove(pSocket);
        // An unlisted peer can get this far only from the unit itself, and must then have proved
        // to be one of its programs. A listed peer needs no key.
        if (!pSocket->property(kListed).toBool() && !CUnitKey::isOwnProgram(pSocket)) {
            refuse(pSocket, "not one of the unit's own programs");
            return;
        }
        pSocket->setProperty(kChecked, true);
        // take() may have used up all the bytes; what is left is the first command.
        if (baCommand.isEmpty())
            return;
    }
    // Unknown text does not count as use, though onCommand() still reports it.
    if (isCommand(baCommand))
        mpLimit->inUse(pSocket);
    onCommand(pSocket, baCommand);
}

void CCallBridge::reply(const QString &strText)
{
    for (const QPointer<QTcpSocket> &pSocket : mlstPanels)
        if (pSocket && pSocket->state() == QAbstractSocket::ConnectedState) {
            // The panel that gave the command gets the status this way too. Past 1 MiB of waiting
            // replies (256 KiB times 4) it is dropped.
            pSocket->write(strText.toUtf8());
            // Closed from the event loop: this walks the panels.
            if (pSocket->bytesToWrite() > MaxQueuedBytes * QueuedCloseFactor)
                QMetaObject::invokeMethod(pSocket.data(), &QAbstractSocket::abort, Qt::QueuedConnection);
        }
}

void CCallBridge::onCommand(QTcpSocket *pSocket, const QByteArray &baCommand)
{
    const QString strCommand = QString::fromLatin1(baCommand);
    // Commands are a few bytes: the report of a longer read is cut, so a
    // peer cannot fill the output.
    if (strCommand.size() > MaxReportedChars)
        report(QStringLiteral("got ") + strCommand.left(MaxReportedChars)
               + QStringLiteral("... (%1 bytes)").arg(strCommand.size()));
    else
        report(QStringLiteral("got ") + strCommand);
    // Without contacts every command gets this one answer, and the call status stays untouched.
    if (mlstContacts.isEmpty()) {
        pSocket->write("STATUS|NOTATT");
        return;
    }
    if (strCommand == QLatin1String("users|")) {
        pSocket->write((QStringLiteral("usrlist|") + ContactList()).toUtf8());
    } else if (strCommand == QLatin1String("getstatus|")) {
        pSocket->write((QStringLiteral("cstatus|") + mstrState).toUtf8());
    } else if (strCommand.startsWith(QLatin1String("call|"))) {
        // "call|a,b" gives a and b. All names are checked before anything is stored, so one
        // unknown name fails the whole call and leaves the status as it was; mid(1) keeps the
        // bridge from calling its own account.
        const QStringList lstNames = strCommand.mid(5).split(QLatin1Char(','));
        for (const QString &strName : lstNames) {
            if (!mlstContacts.mid(1).contains(strName)) {
                reply(QStringLiteral("cstatus|clsFailed"));
                return;
            }
        }
        mstrPeer = lstNames.join(QLatin1Char(','));
        // The last field is 0 for a call placed by a panel and 1 for one announced by a "ring"
        // event.
        mstrState = QStringLiteral("clsRinging|") + mstrPeer + QStringLiteral("|0");
        reply(QStringLiteral("cstatus|") + mstrState);
    } else if (strCommand == QLatin1String("answercall|")) {
        // Matches ringing in either direction; in any other state the command gets no reply.
        if (mstrState.startsWith(QLatin1String("clsRinging|"))) {
            mstrState = QStringLiteral("clsInProgress");
            reply(QStringLiteral("cstatus|") + mstrState);
        }
    } else if (strCommand == QLatin1String("endcall|")) {
        mstrState = QStringLiteral("clsFinished");
        reply(QStringLiteral("cstatus|") + mstrState);
    }
}

// Splits at the first space, so a name may contain spaces. "ring" without a name and unknown words
// change nothing and send nothing; names are not checked against the contacts.
void CCallBridge::ClientEvent(const QString &strLine)
{
    const QString strWord = strLine.section(QLatin1Char(' '), 0, 0);
    const QString strRest = strLine.section(QLatin1Char(' '), 1);
    if (strWord == QLatin1String("ring") && !strRest.isEmpty()) {
        mstrPeer = strRest;
        mstrState = QStringLiteral("clsRinging|") + strRest + QStringLiteral("|1");
    } else if (strWord == QLatin1String("progress")) {
        mstrState = QStringLiteral("clsInProgress");
    } else if (strWord == QLatin1String("finish")) {
        mstrState = QStringLiteral("clsFinished");
    } else if (strWord == QLatin1String("refuse")) {
        mstrState = QStringLiteral("clsRefused");
    } else if (strWord == QLatin1String("miss")) {
        mstrState = QStringLiteral("clsMissed");
    } else if (strWord == QLatin1String("say")) {
        // Goes out without the "cstatus|" prefix and leaves the status alone, hence the early
        // return.
        reply(strRest);
        return;
    } else {
        return;
    }
    reply(QStringLiteral("cstatus|") + mstrState);
}
