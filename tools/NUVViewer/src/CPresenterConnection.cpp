#include "CPresenterConnection.h"

#include "CPresentHeader.h"
#include "CStreamBuffer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <cstdio>

CPresenterConnection::CPresenterConnection(QTcpSocket *pSocket, QObject *pParent)
    : QObject(pParent), mpSocket(pSocket), mpBuffer(std::make_shared<CStreamBuffer>())
{
    mpSocket->setParent(this);
    bool bOk = false;
    const quint32 nIp = mpSocket->peerAddress().toIPv4Address(&bOk);
    mstrPeer = bOk ? QHostAddress(nIp).toString() : mpSocket->peerAddress().toString();
    bool bLocalOk = false;
    const quint32 nLocal = mpSocket->localAddress().toIPv4Address(&bLocalOk);
    const QString strLocal = bLocalOk ? QHostAddress(nLocal).toString() : mpSocket->localAddress().toString();
    mbOwnAddress = !mstrPeer.isEmpty() && mstrPeer == strLocal;
    connect(mpSocket, &QTcpSocket::readyRead, this, &CPresenterConnection::onReadyRead);
    connect(mpSocket, &QTcpSocket::disconnected, this, &CPresenterConnection::onGone);
    mcHeaderTimer.setSingleShot(true);
    connect(&mcHeaderTimer, &QTimer::timeout, this, [this]() {
        std::fprintf(stderr, "NUVViewer: %s sent no presentation header, dropped\n", qPrintable(mstrPeer));
        close();
    });
    mcHeaderTimer.start(HeaderTimeoutMs);
}

CPresenterConnection::~CPresenterConnection()
{
    mpBuffer->close();
}

void CPresenterConnection::onReadyRead()
{
    QByteArray baData = mpSocket->readAll();
    if (!mbStreaming) {
        mbaHeader += baData;
        const int nEnd = mbaHeader.indexOf('\n');
        if (nEnd < 0) {
            if (mbaHeader.size() > CPresentHeader::MaxLine) {
                std::fprintf(stderr, "NUVViewer: %s sent an overlong header, dropped\n", qPrintable(mstrPeer));
                close();
            }
            return;
        }
        CPresentHeader oHeader;
        if (!oHeader.parse(mbaHeader.left(nEnd))) {
            std::fprintf(stderr, "NUVViewer: %s sent no valid presentation header, dropped\n", qPrintable(mstrPeer));
            close();
            return;
        }
        mcHeaderTimer.stop();
        mstrUser = oHeader.strUser;
        mbStreaming = true;
        baData = mbaHeader.mid(nEnd + 1);
        mbaHeader.clear();
        emit started(this);
    }
    if (!baData.isEmpty())
        mpBuffer->append(baData);
}

void CPresenterConnection::close()
{
    if (mpSocket->state() != QAbstractSocket::UnconnectedState)
        mpSocket->abort();
    onGone();
}

void CPresenterConnection::onGone()
{
    if (mbClosed)
        return;
    mbClosed = true;
    mcHeaderTimer.stop();
    mpBuffer->close();
    emit closed(this);
}
