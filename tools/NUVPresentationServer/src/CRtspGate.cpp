/*
 * Decides by address which peers may see the picture and relays each accepted connection to the
 * stream server as whole messages. A new socket passes allowed() and the connection limit before a
 * CRtspRelay takes it. The relay gathers the viewer's bytes in mbaIn, cuts messages off with
 * takeMessage(), opens the server side at the first one and queues them in mbaOut for
 * sendToServer(); answers come back through onServerReadable(). Both directions stop reading when
 * the other side is slow. Every failure in a relay ends in close(), so callers test mbClosed after
 * a step that may have closed it.
 */
#include "CRtspGate.h"

#include "CConnectionLimit.h"
#include "CRtspScreenServer.h"
#include "CViewerAdmissions.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTcpSocket>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

void complain(const QString &strText)
{
    std::fprintf(stderr, "NUVPresentationServer: %s\n", qPrintable(strText));
    std::fflush(stderr);
}

// A connected pair of loopback TCP descriptors that no other process
// joined (another one may connect to the short-lived listener first: it is
// turned away). False when none could be made.
bool loopbackPair(int *pnOurs, int *pnTheirs)
{
    // Non-blocking, so that accept4() below returns at once instead of hanging the event loop when
    // no connection is queued.
    const int nListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (nListen < 0)
        return false;
    sockaddr_in oListen {};
    oListen.sin_family = AF_INET;
    oListen.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t nLength = sizeof oListen;
    int nOurs = -1;
    int nTheirs = -1;
    // The port is still 0 at bind(), which lets the kernel choose a free one; getsockname() then
    // writes the chosen port into oListen for the connect() below.
    if (::bind(nListen, reinterpret_cast<sockaddr *>(&oListen), sizeof oListen) == 0 && ::listen(nListen, 4) == 0
        && ::getsockname(nListen, reinterpret_cast<sockaddr *>(&oListen), &nLength) == 0) {
        // Blocking during connect(), so the connection is established before the accept loop looks
        // for it. This end is made non-blocking only once the pair is complete.
        nOurs = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in oOurs {};
        socklen_t nOursLength = sizeof oOurs;
        if (nOurs >= 0 && ::connect(nOurs, reinterpret_cast<sockaddr *>(&oListen), sizeof oListen) == 0
            && ::getsockname(nOurs, reinterpret_cast<sockaddr *>(&oOurs), &nOursLength) == 0) {
            // Strangers may be queued ahead of our own connection; at most eight accepted
            // connections are looked at before giving up.
            for (int i = 0; i < 8 && nTheirs < 0; ++i) {
                sockaddr_in oPeer {};
                socklen_t nPeerLength = sizeof oPeer;
                const int nAccepted = ::accept4(nListen, reinterpret_cast<sockaddr *>(&oPeer), &nPeerLength,
                                                SOCK_CLOEXEC);
                if (nAccepted < 0)
                    break;
                // Our own connection is the one whose remote address and port equal the local
                // address and port of nOurs.
                if (oPeer.sin_port == oOurs.sin_port && oPeer.sin_addr.s_addr == oOurs.sin_addr.s_addr)
                    nTheirs = nAccepted;
                else
                    ::close(nAccepted);
            }
        }
    }
    ::close(nListen);
    if (nTheirs < 0) {
        if (nOurs >= 0)
            ::close(nOurs);
        return false;
    }
    ::fcntl(nOurs, F_SETFL, ::fcntl(nOurs, F_GETFL) | O_NONBLOCK);
    *pnOurs = nOurs;
    *pnTheirs = nTheirs;
    return true;
}

// "<METHOD> <URI> RTSP/1.0", or the status line of an answer to a request
// of the server.
bool isRequestLine(const QByteArray &baLine)
{
    static const QRegularExpression s_oRequest(QStringLiteral("^[A-Z_]{1,32} [!-~]{1,2048} RTSP/1\\.0$"));
    return s_oRequest.match(QString::fromLatin1(baLine)).hasMatch();
}

bool isStatusLine(const QByteArray &baLine)
{
    return baLine.startsWith("RTSP/1.0 ");
}

} // namespace

// ------------------------------------------------------------ the gate

CRtspGate::CRtspGate(CRtspScreenServer *pServer, CViewerAdmissions *pAdmissions, QObject *pParent)
    : QTcpServer(pParent), mpServer(pServer), mpAdmissions(pAdmissions)
{
    CConnectionLimit::Limits oLimits;
    oLimits.nTotal = DefaultMaxConnections;
    oLimits.nPerAddress = DefaultMaxConnectionsPerAddress;
    oLimits.nFirstRecordS = DefaultFirstRecordS;
    mpLimit = new CConnectionLimit(QStringLiteral("NUVPresentationServer rtsp"), QStringLiteral("presentation/rtsp_"),
                                   oLimits, this);
    mpLimit->watch(this);
    // An admission can be withdrawn while a viewer is connected, so the check made on accepting is
    // not enough.
    connect(mpAdmissions, &CViewerAdmissions::denied, this, &CRtspGate::onDenied);
}

void CRtspGate::allowHost(const QString &strHost)
{
    const QHostAddress oAddress(strHost);
    if (!oAddress.isNull()) {
        // Stored in the text form of addressText(), the same form allowed() and onDenied() look
        // up; another spelling of the address would not match.
        msetHosts.insert(CViewerAdmissions::addressText(oAddress));
        return;
    }
    // A host name: its addresses once they are known (nobody is let in by
    // the name meanwhile).
    QHostInfo::lookupHost(strHost, this, [this, strHost](const QHostInfo &oInfo) {
        for (const QHostAddress &oFound : oInfo.addresses())
            msetHosts.insert(CViewerAdmissions::addressText(oFound));
        if (oInfo.addresses().isEmpty())
            complain(QStringLiteral("rtsp: %1 has no address; only the viewers the unit admits are served")
                         .arg(strHost));
    });
}

bool CRtspGate::allowed(const QTcpSocket *pSocket) const
{
    const QString strPeer = CViewerAdmissions::addressText(pSocket->peerAddress());
    // Equal peer and local addresses mean a connection from this machine. The conversion lets an
    // IPv4 address match its IPv6-mapped form.
    return pSocket->peerAddress().isEqual(pSocket->localAddress(), QHostAddress::ConvertV4MappedToIPv4)
        || msetHosts.contains(strPeer) || mpAdmissions->admitted(strPeer);
}

// Takes the descriptor straight into a socket owned by the gate and does not queue it as a pending
// connection, so nextPendingConnection() has nothing to return. Refusal by address comes before
// the limit, so peers that are not allowed use up none of its places.
void CRtspGate::incomingConnection(qintptr nSocket)
{
    QTcpSocket *pSocket = new QTcpSocket(this);
    if (!pSocket->setSocketDescriptor(nSocket)) {
        delete pSocket;
        return;
    }
    if (!allowed(pSocket)) {
        complain(QStringLiteral("rtsp: %1 is not a viewer of this presentation, refused")
                     .arg(CViewerAdmissions::addressText(pSocket->peerAddress())));
        pSocket->abort();
        pSocket->deleteLater();
        return;
    }
    if (!mpLimit->admit(pSocket))
        return;
    // Not kept in a variable: the relay is a child of the gate, is found again through
    // findChildren(), and deletes itself in close().
    new CRtspRelay(pSocket, this);
}

void CRtspGate::onDenied(const QString &strAddress)
{
    // The host the presentation is sent to stays connected even when its admission is withdrawn,
    // since allowed() accepts it without one.
    if (msetHosts.contains(strAddress))
        return;
    // close() only schedules the deletion, so the pointers in this list stay valid during the
    // loop.
    for (CRtspRelay *pRelay : findChildren<CRtspRelay *>())
        if (pRelay->peer() == strAddress)
            pRelay->close();
}

// ------------------------------------------------------------ one viewer

CRtspRelay::CRtspRelay(QTcpSocket *pViewer, CRtspGate *pGate)
    // A child of the gate (the gate finds its relays); it goes with the
    // viewer's socket.
    : QObject(pGate), mpViewer(pViewer), mpGate(pGate),
      mstrPeer(CViewerAdmissions::addressText(pViewer->peerAddress()))
{
    // What the viewer sends waits in its socket while the server has not
    // taken the messages before.
    pViewer->setReadBufferSize(CRtspGate::MaxHeadBytes + CRtspGate::MaxBodyBytes);
    connect(pViewer, &QTcpSocket::readyRead, this, &CRtspRelay::onViewerData);
    connect(pViewer, &QTcpSocket::disconnected, this, &CRtspRelay::close);
    // The socket is already being destroyed here, so the pointer is cleared first and close() does
    // not touch it.
    connect(pViewer, &QObject::destroyed, this, [this]() {
        mpViewer = nullptr;
        close();
    });
    // Reading from the server stops above 4 MiB of unsent data and resumes below 2 MiB; the gap
    // keeps the notifier from switching on and off around one limit.
    connect(pViewer, &QTcpSocket::bytesWritten, this, [this]() {
        if (mpServerRead && mpViewer && mpViewer->bytesToWrite() < CRtspGate::MaxBacklogBytes / 2)
            mpServerRead->setEnabled(true);
    });
}

CRtspRelay::~CRtspRelay()
{
    // Still open only if close() never ran, for example when the gate is destroyed with its
    // relays.
    if (mnServerFd >= 0)
        ::close(mnServerFd);
}

// Ends both sides once; later calls return at the flag. Deletion of the relay is deferred because
// callers such as onViewerData() are still running in it and read mbClosed afterwards.
void CRtspRelay::close()
{
    if (mbClosed)
        return;
    mbClosed = true;
    // The notifiers go before the descriptor is closed, since the kernel may give the same number
    // to another file at once.
    delete mpServerRead;
    mpServerRead = nullptr;
    delete mpServerWrite;
    mpServerWrite = nullptr;
    if (mnServerFd >= 0) {
        ::close(mnServerFd);
        mnServerFd = -1;
    }
    if (mpViewer) {
        QTcpSocket *pViewer = mpViewer;
        mpViewer = nullptr;
        // Without this, abort() would signal disconnected back into this relay.
        pViewer->disconnect(this);
        pViewer->abort();
        pViewer->deleteLater();
    }
    deleteLater();
}

// Three results: a message, cut off the front of mbaIn; an empty array with *pbBad false, meaning
// wait for more bytes; an empty array with *pbBad true, meaning the connection must end. Nothing
// is removed from mbaIn in the last two cases, so the next call starts again from the same first
// byte.
QByteArray CRtspRelay::takeMessage(bool *pbBad)
{
    *pbBad = false;
    if (mbaIn.isEmpty())
        return QByteArray();
    qsizetype nSize = 0;
    if (mbaIn.at(0) == '$') {
        // Interleaved data (the viewer's reports) only on a session.
        if (mnServerFd < 0) {
            *pbBad = true;
            return QByteArray();
        }
        if (mbaIn.size() < 4)
            return QByteArray();
        // The length is big-endian and excludes the four leading bytes: 0x01 0x20 gives 4 + 288 =
        // 292. The uchar casts keep bytes from 0x80 up from turning negative.
        nSize = 4 + ((uchar(mbaIn.at(2)) << 8) | uchar(mbaIn.at(3)));
    } else {
        const int nEnd = mbaIn.indexOf("\r\n\r\n");
        // A complete head is refused if it is over the limit with its empty line; an unfinished
        // one is waited for until more than MaxHeadBytes have gathered.
        if (nEnd < 0 || nEnd + 4 > CRtspGate::MaxHeadBytes) {
            *pbBad = nEnd >= 0 || mbaIn.size() > CRtspGate::MaxHeadBytes;
            return QByteArray();
        }
        const QList<QByteArray> lstLines = mbaIn.left(nEnd).split('\n');
        const QByteArray baFirst = lstLines.value(0).trimmed();
        // A status line answers a request of the server, so it is accepted only once the server
        // side is open.
        if (!isRequestLine(baFirst) && (mnServerFd < 0 || !isStatusLine(baFirst))) {
            *pbBad = true;
            return QByteArray();
        }
        qint64 nBody = 0;
        for (const QByteArray &baLine : lstLines) {
            const int nColon = baLine.indexOf(':');
            if (nColon > 0 && baLine.left(nColon).trimmed().toLower() == "content-length") {
                bool bOk = false;
                nBody = baLine.mid(nColon + 1).trimmed().toLongLong(&bOk);
                if (!bOk || nBody < 0 || nBody > CRtspGate::MaxBodyBytes) {
                    *pbBad = true;
                    return QByteArray();
                }
            }
        }
        // With the empty line found at 96 and a body of 20 bytes, the message is 96 + 4 + 20 = 120
        // bytes long.
        nSize = nEnd + 4 + nBody;
    }
    if (mbaIn.size() < nSize)
        return QByteArray();
    const QByteArray baMessage = mbaIn.left(int(nSize));
    mbaIn.remove(0, int(nSize));
    return baMessage;
}

bool CRtspRelay::startServer()
{
    int nOurs = -1;
    int nTheirs = -1;
    if (!loopbackPair(&nOurs, &nTheirs)) {
        complain(QStringLiteral("rtsp: no connection to the stream for %1: %2").arg(mstrPeer, QString::fromLocal8Bit(std::strerror(errno))));
        return false;
    }
    // Stored before serve() so that close(), which the caller runs on failure, closes our end. The
    // other end belongs to serve() from the call on, whatever it returns.
    mnServerFd = nOurs;
    if (!mpGate->screenServer()->serve(nTheirs, mstrPeer, mpViewer->peerPort())) {
        complain(QStringLiteral("rtsp: the stream is not served"));
        return false;
    }
    mpServerRead = new QSocketNotifier(mnServerFd, QSocketNotifier::Read, this);
    connect(mpServerRead, &QSocketNotifier::activated, this, &CRtspRelay::onServerReadable);
    mpServerWrite = new QSocketNotifier(mnServerFd, QSocketNotifier::Write, this);
    // A socket with room is always writable, so an enabled notifier would fire without pause while
    // there is nothing to send.
    mpServerWrite->setEnabled(false);
    connect(mpServerWrite, &QSocketNotifier::activated, this, &CRtspRelay::sendToServer);
    return true;
}

void CRtspRelay::onViewerData()
{
    if (mbClosed || !mpViewer)
        return;
    // The server has not taken what came before: the rest waits.
    if (mbaOut.size() > CRtspGate::MaxBodyBytes)
        return;
    // One read may hold several messages or part of one; the loop forwards the whole ones and
    // leaves the rest in mbaIn.
    mbaIn += mpViewer->readAll();
    forever {
        bool bBad = false;
        const QByteArray baMessage = takeMessage(&bBad);
        if (bBad) {
            complain(QStringLiteral("rtsp: %1 sent no RTSP request, closed").arg(mstrPeer));
            close();
            return;
        }
        if (baMessage.isEmpty())
            break;
        if (mnServerFd < 0) {
            // The server side is opened only after a whole valid request, so a silent peer takes
            // up no stream connection.
            if (!startServer()) {
                close();
                return;
            }
            mpGate->limit()->inUse(mpViewer);
        }
        mbaOut += baMessage;
        sendToServer();
        if (mbClosed)
            return;
    }
}

void CRtspRelay::sendToServer()
{
    if (mbClosed || mnServerFd < 0)
        return;
    while (!mbaOut.isEmpty()) {
        // Offers everything queued in one call. MSG_NOSIGNAL turns a closed server side into an
        // error return instead of a SIGPIPE that would end the process.
        const ssize_t nSent = ::send(mnServerFd, mbaOut.constData(), size_t(mbaOut.size()), MSG_NOSIGNAL);
        if (nSent < 0 && errno == EINTR)
            continue;
        // The connection is full: the rest stays in mbaOut and the write notifier calls this
        // method again.
        if (nSent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (nSent <= 0) {
            close();
            return;
        }
        mbaOut.remove(0, int(nSent));
    }
    // onViewerData() may have left bytes in the socket while mbaOut was too long, and no new
    // readyRead need come for them. The call is queued because this method itself runs inside
    // onViewerData()'s loop.
    mpServerWrite->setEnabled(!mbaOut.isEmpty());
    // Room again for what the viewer sent meanwhile.
    if (mbaOut.isEmpty() && mpViewer && mpViewer->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &CRtspRelay::onViewerData, Qt::QueuedConnection);
}

void CRtspRelay::onServerReadable()
{
    if (mbClosed || !mpViewer)
        return;
    char acBuffer[64 * 1024];
    const ssize_t nRead = ::read(mnServerFd, acBuffer, sizeof acBuffer);
    if (nRead < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    // Zero means the server ended the connection; the viewer's side is then closed too.
    if (nRead <= 0) {
        close();
        return;
    }
    mpViewer->write(acBuffer, nRead);
    // A viewer that does not take the picture: the server waits for it.
    if (mpViewer && mpViewer->bytesToWrite() > CRtspGate::MaxBacklogBytes)
        mpServerRead->setEnabled(false);
}
