/*
 * Serves files of one folder over HTTP, one session object for each admitted connection. The
 * session collects the request head, has the server turn the path into a file, and then sends that
 * file in chunks as the socket drains. Both sides run on Qt signals, so no call waits for a peer.
 * Server, socket and session own each other in that order, and a closed connection takes its
 * session and open file with it.
 */
#include "CPairFileServer.h"

#include "CConnectionLimit.h"
#include "CPairShareName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

namespace {

const int knMaxHeadBytes = 8192;
const int knIdleMs = 30000;
const qint64 knChunk = 256 * 1024;
// The queue is tested before a chunk is added, so it can peak just under 1.25 MiB. For a large
// file the response head and four chunks are queued first, then the loop waits for the socket to
// drain.
const qint64 knMaxQueued = 1024 * 1024;

// One connection: reads the request head, then streams the file while the
// peer takes it, so a slow peer holds at most knMaxQueued bytes here.
class CPairFileSession : public QObject
{
public:
    CPairFileSession(QTcpSocket *pSocket, const CPairFileServer *pServer)
        : QObject(pSocket)
        , mpSocket(pSocket)
        , mpServer(pServer)
    {
        mcIdle.setSingleShot(true);
        mcIdle.setInterval(knIdleMs);
        // Each read and each write restarts this timer, so only a connection with no traffic
        // either way for 30 seconds is dropped.
        connect(&mcIdle, &QTimer::timeout, pSocket, &QTcpSocket::abort);
        connect(pSocket, &QTcpSocket::readyRead, this, [this]() { onRead(); });
        connect(pSocket, &QTcpSocket::bytesWritten, this, [this]() { pump(); });
        connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
        mcIdle.start();
    }

private:
    void answer(const QByteArray &baStatus, const QByteArray &baBody = QByteArray())
    {
        mbAnswered = true;
        mpSocket->write("HTTP/1.0 " + baStatus + "\r\nContent-Type: text/plain\r\nContent-Length: "
                        + QByteArray::number(baBody.size()) + "\r\nConnection: close\r\n\r\n" + baBody);
        mpSocket->disconnectFromHost();
    }

    void onRead()
    {
        mcIdle.start();
        // Later input is read and thrown away, so that it neither piles up in the socket nor
        // starts a second answer.
        if (mbAnswered) {
            mpSocket->readAll();
            return;
        }
        mbaHead += mpSocket->readAll();
        // The head may come in several pieces; nothing is parsed before its closing blank line is
        // in.
        const int nEnd = mbaHead.indexOf("\r\n\r\n");
        if (nEnd < 0) {
            if (mbaHead.size() > knMaxHeadBytes)
                answer("400 Bad Request", "bad request\n");
            return;
        }
        // "GET /a.pdf HTTP/1.1" splits into three parts. A doubled space gives a fourth, empty or
        // not in its place, and the request gets 400.
        const QList<QByteArray> lstLine = mbaHead.left(mbaHead.indexOf("\r\n")).split(' ');
        if (lstLine.size() != 3 || !lstLine.at(2).startsWith("HTTP/1.")) {
            answer("400 Bad Request", "bad request\n");
            return;
        }
        if (lstLine.at(0) != "GET") {
            answer("405 Method Not Allowed", "only GET\n");
            return;
        }
        mpServer->limit()->inUse(mpSocket);
        const QString strFile = mpServer->FileFor(lstLine.at(1));
        mcFile.setFileName(strFile);
        // A file that cannot be opened gets the same 404 as a refused name, so the answer does not
        // tell the two apart.
        if (strFile.isEmpty() || !mcFile.open(QIODevice::ReadOnly)) {
            answer("404 Not Found", "not found\n");
            return;
        }
        mbAnswered = true;
        mpSocket->write("HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                        + QByteArray::number(mcFile.size()) + "\r\nConnection: close\r\n\r\n");
        pump();
    }

    void pump()
    {
        mcIdle.start();
        // Written bytes are also signalled for error answers and for the tail of a file already
        // closed; there is nothing left to read then.
        if (!mcFile.isOpen())
            return;
        while (mpSocket->bytesToWrite() < knMaxQueued) {
            const QByteArray baChunk = mcFile.read(knChunk);
            // An empty read is the end of the file, or at once the case for an empty file. The
            // disconnect still sends what is queued before it closes.
            if (baChunk.isEmpty()) {
                mcFile.close();
                mpSocket->disconnectFromHost();
                return;
            }
            mpSocket->write(baChunk);
        }
    }

    QTcpSocket *mpSocket;
    // Stays valid for the session's life: the server is the parent of the socket, and the socket
    // of the session.
    const CPairFileServer *mpServer;
    QByteArray mbaHead;
    QFile mcFile;
    QTimer mcIdle;
    bool mbAnswered = false;
};

} // namespace

// The folder must exist by now: the canonical path of a missing one is empty, and FileFor() then
// refuses every request.
CPairFileServer::CPairFileServer(const QString &strFolder, QObject *pParent)
    : QTcpServer(pParent)
    , mstrFolder(QFileInfo(strFolder).canonicalFilePath())
{
    CConnectionLimit::Limits oLimits;
    oLimits.nTotal = DefaultMaxConnections;
    oLimits.nPerAddress = DefaultMaxConnectionsPerAddress;
    oLimits.nFirstRecordS = DefaultFirstRecordS;
    mpLimit = new CConnectionLimit(QStringLiteral("PairFileServer"), QStringLiteral("pairing/file_server_"), oLimits,
                                   this);
    mpLimit->watch(this);
}

QString CPairFileServer::FileFor(const QByteArray &baPath) const
{
    if (mstrFolder.isEmpty() || !baPath.startsWith('/') || baPath.contains('?') || baPath.contains('#'))
        return QString();
    // Decoding comes before the name checks, so "/%2E%2E%2Fx" is tested as "../x" and refused.
    const QString strName = QUrl::fromPercentEncoding(baPath.mid(1));
    if (strName.isEmpty() || strName.startsWith(QLatin1Char('.')) || strName.contains(QLatin1Char('/'))
        || strName.contains(QLatin1Char('\\')) || strName.contains(QChar(0)))
        return QString();
    // Only a share's own name, which its announcement alone tells: a host
    // that guesses a file's name gets nothing.
    if (!PairShareName::hasValue(strName))
        return QString();
    const QFileInfo oFile(mstrFolder + QLatin1Char('/') + strName);
    // A link may point anywhere: what is served must lie in the folder.
    const QString strReal = oFile.canonicalFilePath();
    // With the folder "/pair", a link to "/pair/sub/x" is refused too, as its target lies in
    // "/pair/sub" and not directly in the folder.
    if (strReal.isEmpty() || !oFile.isFile() || QFileInfo(strReal).absolutePath() != mstrFolder)
        return QString();
    // A file kept from others (mode 0600) is not for the pairing peer either.
    if (!(QFileInfo(strReal).permissions() & QFileDevice::ReadOther))
        return QString();
    // The resolved path is returned, not the link, so the session opens the very path whose place
    // and mode were checked.
    return strReal;
}

void CPairFileServer::incomingConnection(qintptr nSocket)
{
    QTcpSocket *pSocket = new QTcpSocket(this);
    if (!pSocket->setSocketDescriptor(nSocket)) {
        delete pSocket;
        return;
    }
    if (!mpLimit->admit(pSocket))
        return;
    new CPairFileSession(pSocket, this);
}
