#include "CCallBridge.h"

#include "CConnectionLimit.h"

#include <QTimer>
#include <QXmlStreamWriter>

#include <cstdio>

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

void CCallBridge::report(const QString &strLine)
{
    std::fputs(strLine.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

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

void CCallBridge::incomingConnection(qintptr nSocket)
{
    QTcpSocket *pSocket = new QTcpSocket(this);
    if (!pSocket->setSocketDescriptor(nSocket)) {
        delete pSocket;
        return;
    }
    if (!mpLimit->admit(pSocket))
        return;
    // Bounded, so that a panel that is not read keeps its commands in its
    // own socket.
    pSocket->setReadBufferSize(64 * 1024);
    mlstPanels << pSocket;
    connect(pSocket, &QTcpSocket::readyRead, this, [this, pSocket]() { onReadable(pSocket); });
    connect(pSocket, &QTcpSocket::bytesWritten, this, [this, pSocket]() {
        if (pSocket->bytesToWrite() <= MaxQueuedBytes / 2 && pSocket->bytesAvailable() > 0)
            QTimer::singleShot(0, pSocket, [this, pSocket]() { onReadable(pSocket); });
    });
    connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
}

void CCallBridge::onReadable(QTcpSocket *pSocket)
{
    // Its replies wait to be read: its commands wait in its socket.
    if (pSocket->bytesToWrite() > MaxQueuedBytes)
        return;
    const QByteArray baCommand = pSocket->readAll();
    if (baCommand.isEmpty())
        return;
    mpLimit->inUse(pSocket);
    onCommand(pSocket, baCommand);
}

void CCallBridge::reply(const QString &strText)
{
    for (const QPointer<QTcpSocket> &pSocket : mlstPanels)
        if (pSocket && pSocket->state() == QAbstractSocket::ConnectedState) {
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
    if (mlstContacts.isEmpty()) {
        pSocket->write("STATUS|NOTATT");
        return;
    }
    if (strCommand == QLatin1String("users|")) {
        pSocket->write((QStringLiteral("usrlist|") + ContactList()).toUtf8());
    } else if (strCommand == QLatin1String("getstatus|")) {
        pSocket->write((QStringLiteral("cstatus|") + mstrState).toUtf8());
    } else if (strCommand.startsWith(QLatin1String("call|"))) {
        const QStringList lstNames = strCommand.mid(5).split(QLatin1Char(','));
        for (const QString &strName : lstNames) {
            if (!mlstContacts.mid(1).contains(strName)) {
                reply(QStringLiteral("cstatus|clsFailed"));
                return;
            }
        }
        mstrPeer = lstNames.join(QLatin1Char(','));
        mstrState = QStringLiteral("clsRinging|") + mstrPeer + QStringLiteral("|0");
        reply(QStringLiteral("cstatus|") + mstrState);
    } else if (strCommand == QLatin1String("answercall|")) {
        if (mstrState.startsWith(QLatin1String("clsRinging|"))) {
            mstrState = QStringLiteral("clsInProgress");
            reply(QStringLiteral("cstatus|") + mstrState);
        }
    } else if (strCommand == QLatin1String("endcall|")) {
        mstrState = QStringLiteral("clsFinished");
        reply(QStringLiteral("cstatus|") + mstrState);
    }
}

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
        reply(strRest);
        return;
    } else {
        return;
    }
    reply(QStringLiteral("cstatus|") + mstrState);
}
