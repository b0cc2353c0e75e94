/*
 * Takes one presenter's connection from its first bytes to its end. Incoming data passes through
 * three stages in onReadyRead(): the unit key gate, the header line, then the picture bytes, which
 * are appended to a shared CStreamBuffer. One timer, started in the constructor, covers the first
 * two stages. Every end reaches onGone(), which closes the buffer and emits closed() once, except
 * destruction, which only closes the buffer.
 */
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
    // Kept as text now, because the socket forgets its peer address once it is disconnected.
    mstrPeer = bOk ? QHostAddress(nIp).toString() : mpSocket->peerAddress().toString();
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
    // The buffer is shared and can outlive this object; closing it releases a reader that is still
    // waiting for data.
    mpBuffer->close();
}

bool CPresenterConnection::fromOwnProgram() const
{
    return CUnitKey::isOwnProgram(mpSocket);
}

void CPresenterConnection::onReadyRead()
{
    QByteArray baData = mpSocket->readAll();
    if (!mcGate.decided()) {
        // The unit's own presentations open with the unit key; an HTTP
        // request (a web page on the unit) is closed unread.
        const CUnitKey::Gate::Verdict eVerdict = mcGate.take(mpSocket, baData);
        if (eVerdict == CUnitKey::Gate::Undecided)
            return;
        if (eVerdict == CUnitKey::Gate::HttpRequest || eVerdict == CUnitKey::Gate::WrongKey) {
            std::fprintf(stderr, "NUVViewer: %s opened with %s, dropped\n", qPrintable(mstrPeer),
                         eVerdict == CUnitKey::Gate::HttpRequest ? "an HTTP request" : "a wrong unit key");
            close();
            return;
        }
        // Nothing is left over for the header stage yet.
        if (baData.isEmpty())
            return;
    }
    if (!mbStreaming) {
        // The header may arrive in pieces, so it is collected until its newline shows up.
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
        // What follows the newline is already picture data: with 100 bytes collected and the
        // newline at index 40, the last 59 go to the buffer.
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
    // abort() may already have run this through disconnected(), in which case mbClosed makes the
    // second call do nothing; a socket that was already unconnected sends no signal and needs it.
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
