#include "CMFileReader.h"

#include "CMFileSenderSocket.h"

#include <QDebug>
#include <QFileInfo>
#include <QMutexLocker>

CMFileReader::CMFileReader(CMFileSenderSocket *pOwner, QObject *pParent)
    : QObject(nullptr)
    , mpOwner(pOwner)
{
    Q_UNUSED(pParent)
    // Queued to the reader thread (this object lives there once moved).
    connect(this, &CMFileReader::fTransfer, this, &CMFileReader::FileTransfer,
            Qt::ConnectionType(Qt::AutoConnection | Qt::UniqueConnection));
}

CMFileReader::~CMFileReader() = default;

bool CMFileReader::SetFilepath(const QString &strPath)
{
    bool bChanged = false;
    {
        QMutexLocker oLock(&mcPathLock);
        if (!mstrFilePath.isEmpty() && mstrFilePath != strPath) {
            // The running transfer of the old file ends without a marker
            // before the next transfer opens the new one.
            mbAbort.store(true);
            bChanged = true;
        }
        mstrFilePath = strPath;
    }
    mnFileSize.store(0);
    return bChanged;
}

void CMFileReader::SetFileSize()
{
    const QFileInfo oInfo(GetFilePath());
    mnFileSize.store(oInfo.isFile() ? oInfo.size() : 0);
}

QString CMFileReader::GetFilePath() const
{
    QMutexLocker oLock(&mcPathLock);
    return mstrFilePath;
}

// Runs on the main thread (direct connection from the feeder's RETR).
void CMFileReader::SlotStartFileTransfer()
{
    const QString strPath = GetFilePath();
    // Opened here only to learn whether it can be read: the reader thread
    // opens its own handle for the transfer.
    QFile oProbe(strPath);
    const bool bReadable = !strPath.isEmpty() && QFileInfo(strPath).isFile() && oProbe.open(QIODevice::ReadOnly);
    oProbe.close();
    mbStop.store(false);
    mbAbort.store(false);
    if (!bReadable)
        return;
    mnActive.fetchAndAddOrdered(1);
    emit fTransfer(int(mnStartOffset.load()));
}

void CMFileReader::SlotStopFileTransfer()
{
    mbStop.store(true);
}

void CMFileReader::SlotStopMidFileTransfer()
{
    mbAbort.store(true);
}

void CMFileReader::handOver(const QByteArray &baData, int nTransfer)
{
    // Blocks until the main thread has written the bytes.
    emit signalFileWrite(baData, nTransfer);
}

// One transfer, on the reader thread: the file from nOffset to its end in
// chunks, then "EOF"; "ABOR" when the peer asked to stop; nothing more when
// the link ended or the file changed.
void CMFileReader::FileTransfer(int nOffset)
{
    const int nTransfer = mpOwner->CurrentTransfer();
    const QString strPath = GetFilePath();
    if (mcFile.fileName() != strPath) {
        mcFile.close();
        mcFile.setFileName(strPath);
    }
    const qint64 nSize = mnFileSize.load();
    bool bOpen = mcFile.isOpen() || mcFile.open(QIODevice::ReadOnly);
    // An offset past 2147483647 arrives negative: like any offset past the
    // end, nothing is sent.
    qint64 nPosition = nOffset < 0 ? nSize + 1 : qint64(nOffset);
    if (bOpen && !mcFile.seek(nPosition)) {
        qDebug() << "seek is not success";
        mcFile.close();
        bOpen = mcFile.open(QIODevice::ReadOnly) && mcFile.seek(nPosition);
    }

    auto endOfFile = [&]() {
        mnStartOffset.store(0);
        if (!mbStop.load()) {
            handOver(QByteArrayLiteral("EOF"), nTransfer);
        } else {
            handOver(QByteArrayLiteral("ABOR"), nTransfer);
            mpOwner->SetWriteSuppressed(true);
        }
    };

    if (bOpen) {
        if (nPosition == nSize)
            endOfFile();
        while (nPosition < nSize) {
            if (mbStop.load()) {
                handOver(QByteArrayLiteral("ABOR"), nTransfer);
                mpOwner->SetWriteSuppressed(true);
                break;
            }
            if (mbAbort.load()) {
                mpOwner->SetWriteSuppressed(true);
                break;
            }
            const QByteArray baChunk = mcFile.read(qMin<qint64>(knChunkSize, nSize - nPosition));
            if (baChunk.isEmpty()) {
                // The file shrank or cannot be read any more: the peer must
                // not count on the missing bytes, and the loop must not spin.
                handOver(QByteArrayLiteral("ABOR"), nTransfer);
                mpOwner->SetWriteSuppressed(true);
                break;
            }
            nPosition += baChunk.size();
            if (!mbStop.load())
                handOver(baChunk, nTransfer);
            if (nPosition >= nSize) {
                endOfFile();
                break;
            }
        }
    }
    mcFile.close();
    mnActive.fetchAndAddOrdered(-1);
}
