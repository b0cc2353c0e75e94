/*
 * Serves files over a relay connection, following short text commands that name a file, set an
 * offset, start and stop. A CMFileReader on its own thread reads the chunks, but they are written
 * to the socket by this object, with the reader blocked meanwhile. Start and stop signals run
 * directly, so they take effect while the reader is busy. Late chunks are kept out by the transfer
 * number and by the write-suppressed flag. SetAllowedFiles has to run before a SIZE command can
 * find its file.
 */
#include "CMFileSenderSocket.h"

#include "CMFileReader.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QTcpSocket>
#include <QThread>

CMFileSenderSocket::CMFileSenderSocket(CMainWindow *pMainWindow, QObject *pParent)
    : QObject(nullptr)
    , mpMainWindow(pMainWindow)
{
    // The base class gets no parent, so whoever creates this object must also delete it.
    Q_UNUSED(pParent)
}

CMFileSenderSocket::~CMFileSenderSocket()
{
    // Writing is shut off and the number raised first, so that a chunk still on its way is
    // refused.
    SetWriteSuppressed(true);
    mnTransfer.fetchAndAddOrdered(1);
    endReaderThread(5000);
    delete mpReader;
    mpReader = nullptr;
}

// Ends the reader thread. A reader that waits for the main thread to write
// a chunk is released by dropping that pending write (the bytes are not
// wanted any more), so the wait cannot block on ourselves.
void CMFileSenderSocket::endReaderThread(int nWaitMs)
{
    if (!mpReaderThread)
        return;
    if (mpReader) {
        mpReader->SlotStopMidFileTransfer();
        // Once cut off, the reader's signal reaches no one and returns at once; only a chunk
        // already posted can still hold it.
        mpReader->disconnect(this);
    }
    mpReaderThread->quit();
    QElapsedTimer oTimer;
    oTimer.start();
    // Repeated every 10 ms because a chunk may be posted just before the cut. This also drops
    // other queued calls to this object.
    while (!mpReaderThread->wait(10) && oTimer.elapsed() < nWaitMs)
        QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    if (mpReaderThread->isRunning()) {
        // Still reading: let it finish on its own and clean up after itself.
        connect(mpReaderThread, &QThread::finished, mpReaderThread, &QObject::deleteLater);
        if (mpReader) {
            CMFileReader *pReader = mpReader;
            // Runs on the reader thread as it finishes, where the reader lives.
            connect(mpReaderThread, &QThread::finished, pReader, [pReader] { delete pReader; },
                    Qt::DirectConnection);
            mpReader = nullptr;
        }
    } else {
        delete mpReaderThread;
    }
    mpReaderThread = nullptr;
}

void CMFileSenderSocket::SetAllowedFiles(const QStringList &lstPaths)
{
    mlstAllowed.clear();
    for (const QString &strPath : lstPaths) {
        // Canonical paths resolve links and "..", so different spellings of one file match. A file
        // that does not exist gives an empty path and is left out.
        const QString strCanonical = QFileInfo(strPath).canonicalFilePath();
        if (!strCanonical.isEmpty())
            mlstAllowed << strCanonical;
    }
}

QString CMFileSenderSocket::servedPath(const QString &strPath) const
{
    const QString strCanonical = QFileInfo(strPath).canonicalFilePath();
    return (!strCanonical.isEmpty() && mlstAllowed.contains(strCanonical)) ? strCanonical : QString();
}

bool CMFileSenderSocket::IsConnected() const
{
    return mpSocket && mpSocket->state() == QAbstractSocket::ConnectedState;
}

void CMFileSenderSocket::CreateFileReaderThread()
{
    if (mpReader)
        return;
    mpReader = new CMFileReader(this, nullptr);
    mpReaderThread = new QThread;
    mpReader->moveToThread(mpReaderThread);
    // The reader waits until the slot has returned. This needs the two objects on different
    // threads; on the same one it would deadlock.
    connect(mpReader, &CMFileReader::signalFileWrite, this, &CMFileSenderSocket::SlotWriteDataOnSocket,
            Qt::BlockingQueuedConnection);
    // Direct, because a reader busy in FileTransfer would not see a queued stop until the transfer
    // was over.
    connect(this, &CMFileSenderSocket::StartFileTransfer, mpReader, &CMFileReader::SlotStartFileTransfer,
            Qt::DirectConnection);
    connect(this, &CMFileSenderSocket::StopFileTransfer, mpReader, &CMFileReader::SlotStopFileTransfer,
            Qt::DirectConnection);
    connect(this, &CMFileSenderSocket::StopMidFileTransfer, mpReader, &CMFileReader::SlotStopMidFileTransfer,
            Qt::DirectConnection);
    mpReaderThread->start(QThread::InheritPriority);
}

void CMFileSenderSocket::SlotConnectToSocket()
{
    if (!mpSocket)
        mpSocket = new QTcpSocket(this);
    if (mpSocket->state() != QAbstractSocket::UnconnectedState)
        return;
    mpSocket->connectToHost(mstrHost, knRelayPort, QIODevice::ReadWrite);
    if (!mpSocket->waitForConnected(knConnectWaitMs)) {
        // No retry: the link stays closed and answers are dropped.
        mpSocket->abort();
        return;
    }
    if (!mpReader)
        CreateFileReaderThread();
    connect(this, &CMFileSenderSocket::closetheSocket, this, &CMFileSenderSocket::SlotCloseTheSocket,
            Qt::UniqueConnection);
    // The socket object is reused on reconnecting, and a second connection would handle each
    // command twice.
    connect(mpSocket, &QTcpSocket::readyRead, this, &CMFileSenderSocket::SlotReadyRead, Qt::UniqueConnection);
}

void CMFileSenderSocket::SlotDisconnectFromSocket(int nMode)
{
    // Other modes end only the running transfer; the link and the reader stay.
    if (nMode != 1) {
        emit StopMidFileTransfer();
        return;
    }
    SetWriteSuppressed(true);
    mnTransfer.fetchAndAddOrdered(1);
    if (mpReaderThread) {
        emit StopMidFileTransfer();
        emit closetheSocket();
        endReaderThread(100);
        // The reader is still set here only if its thread has ended; otherwise it deletes itself
        // later. A null pointer lets the next connect create a new one.
        if (mpReader) {
            delete mpReader;
            mpReader = nullptr;
        }
    }
}

void CMFileSenderSocket::SlotCloseTheSocket()
{
    if (mpSocket)
        mpSocket->close();
}

void CMFileSenderSocket::SlotWriteDataOnSocket(QByteArray baData, int nTransfer)
{
    // A chunk of transfer 3 is dropped once a change of file has raised the number to 4. A
    // negative number skips this test.
    if (nTransfer >= 0 && nTransfer != CurrentTransfer())
        return;
    if (WriteSuppressed() || !IsConnected())
        return;
    mpSocket->write(baData);
    mpSocket->waitForBytesWritten(knWriteWaitMs);
    mpSocket->flush();
}

void CMFileSenderSocket::SlotReadyRead()
{
    if (!mpSocket)
        return;
    QByteArray baText = mpSocket->readAll();
    const int nNul = baText.indexOf('\0');
    if (nNul >= 0)
        baText.truncate(nNul);
    qDebug() << "Command(s) From server" << baText;
    // "SIZE-a.mp4@RETR@RE" gives two commands, and "RE" is left over.
    const QList<QByteArray> lstPieces = baText.split('@');
    // The piece after the last "@" is not a whole command; it is dropped.
    for (int i = 0; i + 1 < lstPieces.size(); ++i)
        handleCommand(lstPieces.at(i).trimmed());
}

void CMFileSenderSocket::handleCommand(const QByteArray &baPiece)
{
    if (baPiece.isEmpty() || !mpReader)
        return;
    const QByteArray baWord = baPiece.left(4);
    if (baWord == "SIZE") {
        // Skips the word and one separator: "SIZE-a.mp4" leaves "a.mp4".
        mstrFilePath = QString::fromUtf8(baPiece.mid(5));
        // A file the library does not hold is served like a missing one.
        if (mpReader->SetFilepath(servedPath(mstrFilePath)))
            mnTransfer.fetchAndAddOrdered(1);
        mpReader->SetSeekValue(0);
        mpReader->SetFileSize();
        SetWriteSuppressed(false);
        // A file of 1500 bytes is answered with "SIZE-1500", a refused or missing one with
        // "SIZE-0".
        SlotWriteDataOnSocket(QByteArrayLiteral("SIZE-") + QByteArray::number(mpReader->GetFileSize()) + '\n');
    } else if (baWord == "RETR") {
        SetWriteSuppressed(false);
        // Written before the transfer starts, so the answer precedes the file's bytes.
        SlotWriteDataOnSocket(QByteArrayLiteral("RETR"));
        emit StartFileTransfer();
    } else if (baWord == "ABOR") {
        emit StopFileTransfer();
        // A running transfer sends its own "ABOR" when it sees the stop flag, so only an idle
        // reader is answered for here.
        if (!mpReader->IsFileOpen())
            SlotWriteDataOnSocket(QByteArrayLiteral("ABOR"));
    } else if (baWord == "REST") {
        const QList<QByteArray> lstParts = baPiece.split('-');
        // "REST-4096" makes the next transfer start at 4096; without a number it starts at 0.
        mpReader->SetSeekValue(lstParts.size() > 1 ? lstParts.at(1).trimmed().toUInt() : 0);
    } else {
        // Any other text is read as a bare offset, and one that is not a number sets it to 0.
        mpReader->SetSeekValue(baPiece.toUInt());
    }
}
