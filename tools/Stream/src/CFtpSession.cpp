/*
 * Speaks the server side of FTP on one control connection and sends files and listings over
 * passive data connections. Control bytes pass through the gate and the line reader to
 * handleLine(), which answers at once or sets meePending and calls startTransferWhenReady(). The
 * data connection may arrive before or after the transfer command, so both paths call that method
 * and the later one starts the transfer. A transfer ends through finishTransfer() when its source
 * is used up, and through closeData() when it is cut short. The session ends in onControlGone(),
 * which emits closed() once.
 */
#include "CFtpSession.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QTcpServer>
#include <QTcpSocket>
#include <cstdio>

namespace {

// A data connection can report an IPv4 peer plainly while the control connection reports the same
// peer in IPv4-mapped IPv6 form, so the two forms have to compare equal.
bool sameHost(const QHostAddress &a, const QHostAddress &b)
{
    return a.isEqual(b, QHostAddress::ConvertV4MappedToIPv4);
}

// Verbs that would change the folder: this relay only hands files out.
bool isWriteVerb(const QByteArray &baVerb)
{
    // Compared exactly, which works because split() has put the verb in capitals. A verb missing
    // from this table changes nothing on disk either: it falls through to the 502 at the end of
    // handleLine().
    static const char *const apVerbs[] = {"STOR", "STOU", "APPE", "DELE", "RMD", "XRMD", "MKD",
                                          "XMKD", "RNFR", "RNTO", "SITE", "MFMT", "MFCT"};
    for (const char *p : apVerbs)
        if (baVerb == p)
            return true;
    return false;
}

} // namespace

// Takes the control socket over from its former parent and starts in the root folder. The signals
// are connected before the greeting is written, and the idle time runs from here, so a peer that
// sends nothing is closed as well.
CFtpSession::CFtpSession(QTcpSocket *pControl, const CFtpRoot &oRoot, qint64 nMaxQueuedBytes, QObject *pParent)
    : QObject(pParent), mpControl(pControl), mcRoot(oRoot), mstrCwd(oRoot.root()), mnMaxQueued(nMaxQueuedBytes),
      mcLines(MaxLine)
{
    mpControl->setParent(this);
    // Bounded, so that a session that stops reading leaves the peer's
    // commands in the peer's own socket.
    mpControl->setReadBufferSize(ReadBufferBytes);
    connect(mpControl, &QTcpSocket::readyRead, this, &CFtpSession::onControlReadyRead);
    connect(mpControl, &QTcpSocket::bytesWritten, this, &CFtpSession::onControlBytesWritten);
    connect(mpControl, &QTcpSocket::disconnected, this, &CFtpSession::onControlGone);
    mcIdle.setSingleShot(true);
    mcIdle.setInterval(IdleTimeoutMs);
    connect(&mcIdle, &QTimer::timeout, this, [this]() {
        reply("421 Idle too long, closing the connection.");
        close();
    });
    mcIdle.start();
    mcDataTimer.setSingleShot(true);
    mcDataTimer.setInterval(DataTimeoutMs);
    connect(&mcDataTimer, &QTimer::timeout, this, &CFtpSession::onDataTimeout);
    reply("220 Tessalo file relay ready (read-only).");
}

CFtpSession::~CFtpSession()
{
    // The file has no parent object, so it is freed by hand; the sockets and the listener are
    // children of the session and go with it.
    delete mpFile;
}

// Adds the last line end itself; a reply of several lines brings its inner ones along. Once the
// connection is closing, replies are dropped silently, so a final message has to be sent before
// close().
void CFtpSession::reply(const QByteArray &baText)
{
    if (mpControl->state() == QAbstractSocket::ConnectedState)
        mpControl->write(baText + "\r\n");
}

// Ends the session but lets queued replies such as 221 or 421 go out first: disconnectFromHost()
// waits for pending bytes, and the disconnected signal then leads to onControlGone(). A socket
// already unconnected would give no such signal, hence the direct call.
void CFtpSession::close()
{
    closeData();
    if (mpControl->state() != QAbstractSocket::UnconnectedState)
        mpControl->disconnectFromHost();
    else
        onControlGone();
}

void CFtpSession::onControlGone()
{
    // Reached from the socket's signal and from close(); the flag keeps closed() to one emit, on
    // which the server's session count depends.
    if (mbClosed)
        return;
    mbClosed = true;
    mcIdle.stop();
    closeData();
    emit closed();
}

void CFtpSession::onControlReadyRead()
{
    while (!mbClosed) {
        // Tested before each command, so the queue can exceed the limit only by the replies to one
        // command. Returning leaves the remaining lines in mcLines, and onControlBytesWritten()
        // comes back for them as the queue drains.
        if (mpControl->bytesToWrite() > mnMaxQueued) {
            mbPaused = true;
            if (!mbPauseLogged) {
                mbPauseLogged = true;
                std::fprintf(stderr, "Stream: %s does not read its replies; its commands wait\n",
                             qPrintable(mpControl->peerAddress().toString()));
            }
            return;
        }
        mbPaused = false;
        QByteArray baLine;
        // Lines already buffered are answered before the socket is read again, so several commands
        // in one packet are handled in order.
        const CFtpLineReader::Result eResult = mcLines.next(baLine);
        if (eResult == CFtpLineReader::NeedMore) {
            // Reading past what the socket holds makes it read from the
            // network again, which it stopped doing while its buffer was full.
            QByteArray baMore = mpControl->read(ReadBufferBytes);
            if (baMore.isEmpty())
                return;
            // A web page on the unit speaks HTTP to whatever port it is
            // told: such a connection is closed before a line is read.
            const bool bFirst = !mcGate.decided();
            const CUnitKey::Gate::Verdict eVerdict = mcGate.take(mpControl, baMore);
            if (eVerdict == CUnitKey::Gate::HttpRequest || eVerdict == CUnitKey::Gate::WrongKey) {
                if (bFirst) {
                    std::fprintf(stderr, "Stream: closed a connection from %s that opened with %s\n",
                                 qPrintable(mpControl->peerAddress().toString()),
                                 eVerdict == CUnitKey::Gate::HttpRequest ? "an HTTP request" : "a wrong unit key");
                    close();
                }
                return;
            }
            mcLines.append(baMore);
            continue;
        }
        // There is no attempt to find the start of the next command after an overlong line; the
        // connection ends instead.
        if (eResult == CFtpLineReader::TooLong) {
            reply("500 Command line too long.");
            close();
            return;
        }
        // Restarted by a complete line only: bytes trickling in without a line end do not keep a
        // session open.
        mcIdle.start();
        handleLine(baLine);
    }
}

void CFtpSession::onControlBytesWritten()
{
    // Commands held back while the replies piled up are read again now.
    if (mbPaused)
        onControlReadyRead();
}

// Doubles the quotes, since the path is sent between quotes: a"b becomes a""b, and the peer can
// tell where the name ends.
QString CFtpSession::displayPath(const QString &strPath) const
{
    QString str = strPath;
    str.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return str;
}

// Answers one command. The order of the tests matters: the verbs above the login test work for
// anyone, and everything below it may rely on a logged-in session. Each branch replies and
// returns, so only an unknown verb reaches the end.
void CFtpSession::handleLine(const QByteArray &baLine)
{
    QByteArray baVerb, baArg;
    CFtpLineReader::split(baLine, baVerb, baArg);
    const QString strArg = QString::fromUtf8(baArg);

    if (baVerb == "USER") {
        // A new USER undoes an earlier login, so PASS has to follow again before files can be
        // reached.
        mbUser = true;
        mbLoggedIn = false;
        reply("331 Any password will do.");
        return;
    }
    if (baVerb == "PASS") {
        if (!mbUser) {
            reply("503 Send USER first.");
            return;
        }
        mbLoggedIn = true;
        reply("230 Logged in, read-only access.");
        emit loggedIn();
        return;
    }
    if (baVerb == "QUIT") {
        reply("221 Goodbye.");
        close();
        return;
    }
    if (baVerb == "NOOP") {
        reply("200 OK.");
        return;
    }
    if (baVerb == "SYST") {
        reply("215 UNIX Type: L8");
        return;
    }
    if (baVerb == "FEAT") {
        reply("211-Features:\r\n EPSV\r\n PASV\r\n SIZE\r\n MDTM\r\n REST STREAM\r\n UTF8\r\n211 End");
        return;
    }
    if (baVerb == "OPTS") {
        if (baArg.toUpper().startsWith("UTF8"))
            reply("200 UTF8 is always on.");
        else
            reply("501 Option not understood.");
        return;
    }
    // A new verb that touches files or opens ports belongs below this test.
    if (!mbLoggedIn) {
        reply("530 Please log in with USER and PASS.");
        return;
    }

    if (isWriteVerb(baVerb)) {
        reply("550 This file relay is read-only.");
        return;
    }
    if (baVerb == "PORT" || baVerb == "EPRT") {
        reply("502 Active mode is not offered; use PASV or EPSV.");
        return;
    }
    if (baVerb == "TYPE") {
        // The type is acknowledged but not stored: files go out byte for byte in either type, so
        // SIZE and REST offsets always match what is sent.
        const QByteArray baType = baArg.toUpper();
        if (baType == "I" || baType == "A" || baType == "L 8" || baType == "A N")
            reply("200 Type set.");
        else
            reply("504 Type not supported.");
        return;
    }
    if (baVerb == "MODE") {
        reply(baArg.toUpper() == "S" ? "200 Mode set." : "504 Only stream mode.");
        return;
    }
    if (baVerb == "STRU") {
        reply(baArg.toUpper() == "F" ? "200 Structure set." : "504 Only file structure.");
        return;
    }
    if (baVerb == "ALLO") {
        reply("202 Nothing to allocate.");
        return;
    }
    if (baVerb == "PWD" || baVerb == "XPWD") {
        reply("257 \"" + displayPath(mstrCwd).toUtf8() + "\" is the current folder.");
        return;
    }
    if (baVerb == "CWD" || baVerb == "XCWD" || baVerb == "CDUP" || baVerb == "XCUP") {
        // CDUP takes the same checks as CWD: from the root folder /srv/media, ".." resolves to
        // /srv, which lies outside and is refused.
        const QString strTarget = (baVerb == "CDUP" || baVerb == "XCUP") ? QStringLiteral("..") : strArg;
        QString strResolved;
        const CFtpRoot::Result eResult = mcRoot.resolve(mstrCwd, strTarget, strResolved);
        if (eResult == CFtpRoot::Outside)
            reply("550 Permission denied: outside the served folder.");
        else if (eResult == CFtpRoot::Missing || !QFileInfo(strResolved).isDir())
            reply("550 No such folder.");
        else {
            // Only a canonical path that passed resolve() is stored, as later relative names are
            // built on it.
            mstrCwd = strResolved;
            reply("250 Folder changed to \"" + displayPath(mstrCwd).toUtf8() + "\".");
        }
        return;
    }
    if (baVerb == "SIZE" || baVerb == "MDTM") {
        QString strResolved;
        const CFtpRoot::Result eResult = mcRoot.resolve(mstrCwd, strArg, strResolved);
        if (eResult == CFtpRoot::Outside) {
            reply("550 Permission denied: outside the served folder.");
            return;
        }
        // On Missing, strResolved is empty; the test below looks at the result first, so the file
        // details are not consulted then.
        const QFileInfo oInfo(strResolved);
        if (eResult == CFtpRoot::Missing || !oInfo.isFile()) {
            reply("550 Not a plain file.");
            return;
        }
        if (baVerb == "SIZE")
            reply("213 " + QByteArray::number(oInfo.size()));
        else
            reply("213 " + oInfo.lastModified().toUTC().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1());
        return;
    }
    if (baVerb == "REST") {
        bool bOk = false;
        // A number too large for 64 bits fails the conversion as text does, and gets the 501.
        const qint64 n = baArg.trimmed().toLongLong(&bOk);
        if (!bOk || n < 0) {
            reply("501 REST needs a byte offset.");
            return;
        }
        // Only remembered here; whether it fits the file is known when RETR opens one.
        mnRestart = n;
        reply("350 Restarting at " + QByteArray::number(n) + ".");
        return;
    }
    if (baVerb == "PASV" || baVerb == "EPSV") {
        // This only announces that the peer will keep to EPSV, so no port is opened for it.
        if (baVerb == "EPSV" && baArg.toUpper() == "ALL") {
            reply("200 EPSV ALL accepted.");
            return;
        }
        if (!openPassive()) {
            reply("425 Cannot open a passive data port.");
            return;
        }
        const quint16 nPort = mpPassive->serverPort();
        if (baVerb == "EPSV") {
            reply("229 Entering Extended Passive Mode (|||" + QByteArray::number(nPort) + "|)");
            return;
        }
        bool bOk = false;
        // The 227 reply has room for four address bytes only, so a true IPv6 address cannot be
        // given; the listener just opened is closed again in that case.
        const quint32 nIp = mpControl->localAddress().toIPv4Address(&bOk);
        if (!bOk) {
            closeData();
            reply("425 PASV needs IPv4; use EPSV.");
            return;
        }
        // The port travels as two bytes, high one first: 50000 is sent as 195,80, since 195 * 256
        // + 80 = 50000.
        reply("227 Entering Passive Mode (" + QByteArray::number(nIp >> 24) + ',' +
              QByteArray::number((nIp >> 16) & 0xff) + ',' + QByteArray::number((nIp >> 8) & 0xff) + ',' +
              QByteArray::number(nIp & 0xff) + ',' + QByteArray::number(nPort >> 8) + ',' +
              QByteArray::number(nPort & 0xff) + ")");
        return;
    }
    if (baVerb == "ABOR") {
        // A running transfer gets two replies, 426 for the transfer and 226 for ABOR itself. The
        // state is tested before closeData(), which resets it.
        if (meePending != NoTransfer) {
            closeData();
            reply("426 Transfer aborted.");
            reply("226 Abort done.");
        } else {
            closeData();
            reply("225 No transfer to abort.");
        }
        return;
    }
    if (baVerb == "RETR" || baVerb == "LIST" || baVerb == "NLST") {
        if (meePending != NoTransfer) {
            reply("425 A transfer is already running.");
            return;
        }
        // Either is enough: the listener is still waiting, or the peer has connected already and
        // the listener is gone.
        if (!mpPassive && !mpData) {
            reply("425 Use PASV or EPSV first.");
            return;
        }
        QString strPath = strArg;
        if (baVerb != "RETR") {
            // "LIST -la" and the like: options are not paths.
            QStringList lstParts = strArg.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            // Stops at the first part without a dash: "-la music" lists music, while "-la" alone
            // leaves an empty path, which resolve() takes as the current folder.
            while (!lstParts.isEmpty() && lstParts.first().startsWith(QLatin1Char('-')))
                lstParts.removeFirst();
            strPath = lstParts.join(QLatin1Char(' '));
        }
        QString strResolved;
        const CFtpRoot::Result eResult = mcRoot.resolve(mstrCwd, strPath, strResolved);
        if (eResult == CFtpRoot::Outside) {
            closeData();
            reply("550 Permission denied: outside the served folder.");
            return;
        }
        if (eResult == CFtpRoot::Missing) {
            closeData();
            reply("550 No such file or folder.");
            return;
        }
        if (baVerb == "RETR") {
            const QFileInfo oInfo(strResolved);
            if (!oInfo.isFile()) {
                closeData();
                reply("550 Not a plain file.");
                return;
            }
            // Kept in a local pointer until every check has passed, so each failing branch deletes
            // it and mpFile does not refer to a file that will not be sent.
            QFile *pFile = new QFile(strResolved);
            if (!pFile->open(QIODevice::ReadOnly)) {
                delete pFile;
                closeData();
                reply("550 The file cannot be read.");
                return;
            }
            const qint64 nOffset = mnRestart;
            // The offset is used up here, so the next RETR without a REST starts at byte 0.
            mnRestart = 0;
            // An offset equal to the size is allowed and sends nothing: for a file of 1000 bytes,
            // 1000 ends in a 226 and 1001 in a 554. The size is compared as well because a seek
            // alone may succeed beyond the end.
            if (nOffset > pFile->size() || !pFile->seek(nOffset)) {
                delete pFile;
                closeData();
                reply("554 Restart offset beyond the end of the file.");
                return;
            }
            delete mpFile;
            mpFile = pFile;
            meePending = SendFile;
            // Must precede startTransferWhenReady(), which may finish a short file at once and
            // send its 226. The count is what remains: size 1000 with offset 400 gives 600.
            reply("150 Opening BINARY data connection for " + oInfo.fileName().toUtf8() + " (" +
                  QByteArray::number(oInfo.size() - nOffset) + " bytes).");
        } else {
            mbaListing = listing(strResolved, baVerb == "NLST");
            meePending = SendList;
            reply("150 Here comes the listing.");
        }
        startTransferWhenReady();
        return;
    }
    reply("502 Command not implemented.");
}

// Builds the whole listing in memory, as bare names for NLST or in the style of "ls -l" for LIST.
// A file as target gives one line; a library's folder gives an empty listing, which is still sent
// as a successful transfer.
QByteArray CFtpSession::listing(const QString &strPath, bool bNamesOnly) const
{
    QFileInfoList lstEntries;
    const QFileInfo oTarget(strPath);
    if (oTarget.isDir() && !mcRoot.isLibrary())
        lstEntries = QDir(strPath).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    else if (!oTarget.isDir())
        lstEntries.append(oTarget);
    QByteArray baOut;
    const QLocale oC = QLocale::c();
    for (const QFileInfo &oInfo : lstEntries) {
        // What RETR would refuse is not shown either (a single file named
        // was resolved, and so checked, already).
        if (oTarget.isDir() && !mcRoot.listable(oInfo.canonicalFilePath()))
            continue;
        if (bNamesOnly) {
            baOut += oInfo.fileName().toUtf8() + "\r\n";
            continue;
        }
        // Fixed text that shows read-only access, not the file's real permission bits.
        baOut += oInfo.isDir() ? "dr-xr-xr-x" : "-r--r--r--";
        baOut += " 1 ftp ftp " + QByteArray::number(oInfo.size()).rightJustified(12, ' ') + ' ';
        // The C locale keeps the month names English whatever the system's language, as clients
        // parse this column.
        baOut += oC.toString(oInfo.lastModified(), QStringLiteral("MMM dd HH:mm")).toLatin1() + ' ';
        baOut += oInfo.fileName().toUtf8() + "\r\n";
    }
    return baOut;
}

// Replaces whatever data channel existed with a new listener for one connection. Port 0 lets the
// system pick a free port, which the caller reads back for its reply. It listens on the address
// the peer already reached, with a mapped address turned into plain IPv4.
bool CFtpSession::openPassive()
{
    closeData();
    mpPassive = new QTcpServer(this);
    QHostAddress oLocal = mpControl->localAddress();
    bool bOk = false;
    const quint32 nIp = oLocal.toIPv4Address(&bOk);
    if (bOk)
        oLocal = QHostAddress(nIp);
    if (!mpPassive->listen(oLocal, 0)) {
        delete mpPassive;
        mpPassive = nullptr;
        return false;
    }
    connect(mpPassive, &QTcpServer::newConnection, this, &CFtpSession::onDataConnection);
    // Covers both waits, for the connection and for the command that uses it;
    // startTransferWhenReady() stops it when the two have met.
    mcDataTimer.start();
    return true;
}

void CFtpSession::onDataConnection()
{
    // The first connection from the right host is kept; others are aborted, and the listener stays
    // open as long as no suitable one has come.
    while (mpPassive && mpPassive->hasPendingConnections()) {
        QTcpSocket *pSocket = mpPassive->nextPendingConnection();
        pSocket->setParent(this); // the listener goes away once the data connection is in
        // Only the peer that asked for the port may use it.
        if (mpData || !sameHost(pSocket->peerAddress(), mpControl->peerAddress())) {
            pSocket->abort();
            pSocket->deleteLater();
            continue;
        }
        mpData = pSocket;
        connect(pSocket, &QTcpSocket::bytesWritten, this, &CFtpSession::onDataBytesWritten);
        connect(pSocket, &QTcpSocket::disconnected, this, &CFtpSession::onDataGone);
    }
    if (mpData && mpPassive) {
        mpPassive->close();
        mpPassive->deleteLater();
        mpPassive = nullptr;
    }
    startTransferWhenReady();
}

void CFtpSession::startTransferWhenReady()
{
    // Called after the command and after the connection; whichever comes first returns here and
    // leaves the work to the other.
    if (meePending == NoTransfer || !mpData)
        return;
    mcDataTimer.stop();
    if (meePending == SendList) {
        mpData->write(mbaListing);
        mbaListing.clear();
        finishTransfer("226 Listing sent.");
        return;
    }
    pumpFile();
}

// Tops up the socket's queue and returns; bytesWritten calls it again as data leaves, so a large
// file is sent without being held in memory. The queue stays below five chunks: one more is read
// only while fewer than four wait.
void CFtpSession::pumpFile()
{
    if (meePending != SendFile || !mpData || !mpFile)
        return;
    while (mpData->bytesToWrite() < 4 * ChunkSize) {
        const QByteArray baChunk = mpFile->read(ChunkSize);
        // An empty read means the end or a failure, and only the file's error state tells them
        // apart.
        if (baChunk.isEmpty()) {
            const bool bError = mpFile->error() != QFileDevice::NoError;
            finishTransfer(bError ? "451 Reading the file failed." : "226 Transfer complete.");
            return;
        }
        mpData->write(baChunk);
    }
}

void CFtpSession::onDataBytesWritten()
{
    pumpFile();
}

// Ends a transfer whose bytes have all been handed to the socket, unlike closeData(), which throws
// unsent bytes away.
void CFtpSession::finishTransfer(const QByteArray &baReply)
{
    meePending = NoTransfer;
    delete mpFile;
    mpFile = nullptr;
    // The data connection closes once its bytes are out. An empty transfer
    // (an empty listing or file) closes it at once, so the transfer counts
    // as done before: its end is no abort.
    if (QTcpSocket *pData = mpData) {
        // The socket is cut loose from the session and deletes itself when done, so a following
        // PASV can open a new channel while the old one is still sending.
        disconnect(pData, nullptr, this, nullptr);
        connect(pData, &QTcpSocket::disconnected, pData, &QObject::deleteLater);
        mpData = nullptr;
        pData->disconnectFromHost();
    }
    reply(baReply);
}

void CFtpSession::onDataGone()
{
    // A transfer still pending means the peer hung up too early. closeData() clears that state, so
    // it has to run after the test.
    if (meePending != NoTransfer) {
        closeData();
        reply("426 Data connection closed; transfer aborted.");
        return;
    }
    closeData();
}

void CFtpSession::onDataTimeout()
{
    // Saved before closeData() resets it. With no command waiting, the channel is dropped without
    // a word, as an unasked reply would be taken for the answer to the next command.
    const bool bWaiting = meePending != NoTransfer;
    closeData();
    if (bWaiting)
        reply("425 No data connection arrived.");
}

// Drops listener, data connection, file and listing at once and returns to the state without a
// transfer. It sends no reply, which is left to the caller, and may be called when nothing is
// open.
void CFtpSession::closeData()
{
    mcDataTimer.stop();
    meePending = NoTransfer;
    delete mpFile;
    mpFile = nullptr;
    mbaListing.clear();
    if (mpPassive) {
        mpPassive->close();
        mpPassive->deleteLater();
        mpPassive = nullptr;
    }
    if (mpData) {
        // Disconnected first, because abort() can emit disconnected at once and would re-enter
        // through onDataGone().
        disconnect(mpData, nullptr, this, nullptr);
        mpData->abort();
        // Deferred, as this may run inside a signal of that very socket.
        mpData->deleteLater();
        mpData = nullptr;
    }
}
