/*
 * Serves the client's link from raw bytes to commands. The server wraps each accepted socket in a
 * connection object, whose onReadyRead first lets the gate decide on the unit key, then collects
 * bytes in mbaBuffer and has takeItems cut them into items. Known codes leave through the command
 * signal, which the server passes on under the same name, and the receiver replies with answer()
 * on the connection it was given. A connection deletes itself when its socket disconnects.
 */
#include "CViewerLink.h"

#include <QTcpSocket>
#include <QtEndian>
#include <cstdio>

CViewerLinkConnection::CViewerLinkConnection(QTcpSocket *pSocket, QObject *pParent)
    : QObject(pParent), mpSocket(pSocket)
{
    mpSocket->setParent(this);
    connect(mpSocket, &QTcpSocket::readyRead, this, &CViewerLinkConnection::onReadyRead);
    connect(mpSocket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
}

void CViewerLinkConnection::answer(const QByteArray &baTwo)
{
    if (mpSocket->state() == QAbstractSocket::ConnectedState) {
        mpSocket->write(baTwo);
        mpSocket->flush();
    }
}

// nPos counts the bytes used up by complete items, and only those are removed at the end. Code 21
// followed by code 23 with the text "abc" is 4 + 11 = 15 bytes and gives two items. With the last
// byte missing, nPos stops at 4 and 10 bytes wait for the next read.
bool CViewerLinkConnection::takeItems(QByteArray &baBuffer, QList<Item> &lstItems)
{
    int nPos = 0;
    while (baBuffer.size() - nPos >= 4) {
        const qint32 nCode = qFromLittleEndian<qint32>(baBuffer.constData() + nPos);
        // A code without a known text is taken as 4 bytes, even an unknown one, so whatever
        // follows an unknown code is read as further codes.
        if (nCode != PostMessage && nCode != CloseUser && nCode != Presenters) {
            lstItems.append(Item{nCode, QString()});
            nPos += 4;
            continue;
        }
        if (baBuffer.size() - nPos < 8)
            break;
        const qint32 nLength = qFromLittleEndian<qint32>(baBuffer.constData() + nPos + 4);
        // Checked before waiting for the text, or a huge length would keep the buffer growing.
        // Items already split off stay in lstItems, and onReadyRead still handles them before it
        // closes the connection.
        if (nLength < 0 || nLength > MaxText) {
            baBuffer.clear();
            return false;
        }
        if (baBuffer.size() - nPos - 8 < nLength)
            break;
        lstItems.append(Item{nCode, QString::fromLatin1(baBuffer.constData() + nPos + 8, nLength)});
        nPos += 8 + nLength;
    }
    baBuffer.remove(0, nPos);
    return true;
}

// The answer codes 26 and 27 and code 30 are not listed, so they count as unknown when they come
// in.
bool CViewerLinkConnection::isKnownCode(int nCode)
{
    switch (nCode) {
    case CaptureCard: case PipMode: case PostMessage: case StopOne: case StopTwo:
    case LoggedIn: case CloseUser: case Presenters:
        return true;
    default:
        return false;
    }
}

void CViewerLinkConnection::onReadyRead()
{
    QByteArray baIn = mpSocket->readAll();
    if (!mcGate.decided()) {
        // The link is the unit's own client's: a connection that does not
        // open with the unit key (another program on the unit, a web page
        // in its browser) is closed before an item is read.
        const CUnitKey::Gate::Verdict eVerdict = mcGate.take(mpSocket, baIn);
        if (eVerdict == CUnitKey::Gate::Undecided)
            return;
        if (eVerdict != CUnitKey::Gate::OwnProgram) {
            std::fprintf(stderr, "NUVViewer: a viewer link connection without the unit key closed\n");
            std::fflush(stderr);
            mpSocket->abort();
            return;
        }
    }
    mbaBuffer += baIn;
    QList<Item> lstItems;
    const bool bOk = takeItems(mbaBuffer, lstItems);
    for (const Item &oItem : lstItems) {
        if (isKnownCode(oItem.nCode)) {
            if (mbInJunk && mnJunkItems > 1)
                std::fprintf(stderr, "NUVViewer: %d unknown viewer link codes ignored\n", mnJunkItems);
            mbInJunk = false;
            mnJunkItems = 0;
            mbKnownSeen = true;
            emit command(this, oItem.nCode, oItem.strText);
            // The handler of the command may have ended the connection; the remaining items are
            // then dropped. The object itself is still there, as deleteLater waits for the event
            // loop.
            if (mpSocket->state() != QAbstractSocket::ConnectedState)
                return;
            continue;
        }
        if (!mbInJunk)
            std::fprintf(stderr, "NUVViewer: unknown viewer link code %d ignored\n", oItem.nCode);
        mbInJunk = true;
        ++mnJunkItems;
        // The run is counted across reads. One known code lifts this limit for the rest of the
        // connection.
        if (!mbKnownSeen && mnJunkItems >= MaxJunkItems) {
            std::fprintf(stderr, "NUVViewer: the viewer link sent only unknown codes, connection closed\n");
            mbaBuffer.clear();
            mpSocket->abort();
            return;
        }
    }
    std::fflush(stderr);
    if (!bOk) {
        std::fprintf(stderr, "NUVViewer: malformed item on the viewer link, connection closed\n");
        mpSocket->abort();
    }
}

// Sockets are not queued for nextPendingConnection. The socket is made without a parent because
// the connection object adopts it, and the server owns that object.
void CViewerLinkServer::incomingConnection(qintptr nDescriptor)
{
    QTcpSocket *pSocket = new QTcpSocket;
    if (!pSocket->setSocketDescriptor(nDescriptor)) {
        delete pSocket;
        return;
    }
    CViewerLinkConnection *pConnection = new CViewerLinkConnection(pSocket, this);
    connect(pConnection, &CViewerLinkConnection::command, this, &CViewerLinkServer::command);
}
