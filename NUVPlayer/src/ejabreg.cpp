/*
 * Registers one XMPP account over a TCP socket and reports the outcome once. CallejabRegister()
 * sends the request through WriteDataToEjab(), which connects first when needed; connecting sends
 * the stream header, so the header goes out ahead of the request. From then on socket signals and
 * a single-shot timer drive the object: SlotReadDataonSocket() collects the answer, SlotEnd()
 * covers drops, errors and the timeout. Both finish in endExchange(), where mbEnded makes the
 * first outcome final. Address and credentials have to be set before connecting.
 */
#include "ejabreg.h"

#include "CXmlText.h"

#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

CEjabReg::CEjabReg(QObject *parent)
    : QObject(parent)
{
}

CEjabReg::~CEjabReg()
{
    if (vtcpEjabSocket) {
        // Unhooked before abort(), whose disconnected signal would otherwise call into an object
        // being destroyed. After endExchange() the pointer is null, so nothing is deleted twice.
        vtcpEjabSocket->disconnect(this);
        vtcpEjabSocket->abort();
        delete vtcpEjabSocket;
    }
}

void CEjabReg::SetEjabIp(QString strIp) { vstrIp = strIp; }
void CEjabReg::SetEjabDomain(QString strDomain) { vstrDomain = strDomain; }
void CEjabReg::SetEjabPort(quint16 nPort) { vnPort = nPort; }
void CEjabReg::SetUName(QString strName) { vstrUName = strName; }
void CEjabReg::SetPssWrd(QString strPassword) { vstrPssWrd = strPassword; }

QString CEjabReg::streamHeader(const QString &strDomain)
{
    return QStringLiteral("<?xml version='1.0'?><stream:stream to='") + XmlText::escaped(strDomain)
        + QStringLiteral("' xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>");
}

QString CEjabReg::registerRequest(const QString &strUser, const QString &strPassword)
{
    return QStringLiteral("<iq type='set' id='reg2'> <query xmlns='jabber:iq:register'><username>")
        + XmlText::escaped(strUser) + QStringLiteral("</username><password>") + XmlText::escaped(strPassword)
        + QStringLiteral("</password></query></iq>");
}

namespace {
// The start tag of an iq element whose id is "reg2".
QString registerAnswerTag(const QByteArray &baText)
{
    // The closing bracket is part of the match, so a start tag cut off after id='re stays
    // unmatched until its rest arrives. The back-reference demands the same quote on both sides of
    // the id.
    static const QRegularExpression sRe(QStringLiteral("<iq\\s[^>]*\\bid\\s*=\\s*(['\"])reg2\\1[^>]*>"));
    const QRegularExpressionMatch oMatch = sRe.match(QString::fromUtf8(baText));
    return oMatch.hasMatch() ? oMatch.captured(0) : QString();
}
}

bool CEjabReg::isRegisterAnswer(const QByteArray &baText)
{
    return !registerAnswerTag(baText).isEmpty();
}

void CEjabReg::CreateEjabConnection()
{
    if (mbEnded)
        return;
    if (!vtcpEjabSocket) {
        vtcpEjabSocket = new QTcpSocket;
        connect(vtcpEjabSocket, SIGNAL(readyRead()), this, SLOT(SlotReadDataonSocket()));
    }
    if (vtcpEjabSocket->state() != QAbstractSocket::UnconnectedState)
        return;
    vtcpEjabSocket->connectToHost(vstrIp, vnPort, QIODevice::ReadWrite);
    if (!vtcpEjabSocket->waitForConnected(snConnectTimeoutMs)) {
        vtcpEjabSocket->abort();
        return;
    }
    // This re-enters WriteDataToEjab(), which finds the socket connected and so does not connect
    // again.
    SendInitalMessage();
}

void CEjabReg::WriteDataToEjab(QString text)
{
    if (mbEnded)
        return;
    if (!vtcpEjabSocket || vtcpEjabSocket->state() == QAbstractSocket::UnconnectedState)
        CreateEjabConnection();
    if (!vtcpEjabSocket || vtcpEjabSocket->state() != QAbstractSocket::ConnectedState)
        return;
    vtcpEjabSocket->write(text.toUtf8());
}

void CEjabReg::SendInitalMessage()
{
    WriteDataToEjab(streamHeader(vstrDomain.isEmpty() ? vstrIp : vstrDomain));
}

void CEjabReg::CallejabRegister()
{
    WriteDataToEjab(registerRequest(vstrUName, vstrPssWrd));
    if (mbEnded)
        return;
    if (!vtcpEjabSocket || vtcpEjabSocket->state() != QAbstractSocket::ConnectedState) {
        // Both connection attempts failed: nothing was sent, nothing to wait for.
        endExchange(false);
        return;
    }
    // Hooked up only now, so a failed first attempt to connect does not end the exchange before
    // the second one.
    connect(vtcpEjabSocket, SIGNAL(disconnected()), this, SLOT(SlotEnd()));
    connect(vtcpEjabSocket, SIGNAL(error(QAbstractSocket::SocketError)), this, SLOT(SlotEnd()));
    mpAnswerTimer = new QTimer(this);
    mpAnswerTimer->setSingleShot(true);
    connect(mpAnswerTimer, SIGNAL(timeout()), this, SLOT(SlotEnd()));
    mpAnswerTimer->start(snAnswerTimeoutMs);
}

void CEjabReg::SlotReadDataonSocket()
{
    if (mbEnded || !vtcpEjabSocket)
        return;
    QByteArray baData = vtcpEjabSocket->readAll();
    const int nNul = baData.indexOf('\0');
    if (nNul >= 0)
        baData.truncate(nNul);
    // The answer may come in pieces: keep what arrived (bounded).
    mbaAnswer += baData;
    const QString strTag = registerAnswerTag(mbaAnswer);
    if (!strTag.isEmpty()) {
        static const QRegularExpression sResult(QStringLiteral("\\btype\\s*=\\s*(['\"])result\\1"));
        // Only the start tag is searched, so a type attribute further down in the answer cannot
        // count as success; type='error' gives false.
        endExchange(sResult.match(strTag).hasMatch());
        return;
    }
    if (mbaAnswer.size() > snMaxAnswerBytes)
        endExchange(false);
}

void CEjabReg::SlotEnd()
{
    endExchange(false);
}

void CEjabReg::endExchange(bool bRegistered)
{
    if (mbEnded)
        return;
    mbEnded = true;
    if (mpAnswerTimer)
        mpAnswerTimer->stop();
    if (vtcpEjabSocket) {
        vtcpEjabSocket->disconnect(this);
        vtcpEjabSocket->abort();
        // This may run inside one of the socket's own signals, so the event loop deletes the
        // socket later.
        vtcpEjabSocket->deleteLater();
        vtcpEjabSocket = nullptr;
    }
    emit finished(bRegistered);
    deleteLater();
}
