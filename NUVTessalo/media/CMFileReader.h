#ifndef CMFILEREADER_H
#define CMFILEREADER_H

#include <QAtomicInt>
#include <QByteArray>
#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

class CMFileSenderSocket;

// Reads the shared file for the relay feed link on a thread of its own, one
// transfer at a time, and hands every chunk to the feeder, waiting until the
// main thread has written it: at most one chunk is held at a time and the
// reading keeps pace with the socket.
//
// The file object is touched only by the reader thread; the main thread
// changes the path and the flags, and a change of file ends the running
// transfer (abort flag) before the next one opens the new file.
class CMFileReader : public QObject
{
    Q_OBJECT
public:
    static const int knChunkSize = 4096;

    // The parent is not used: the reader is moved to its thread.
    CMFileReader(CMFileSenderSocket *pOwner, QObject *pParent = nullptr);
    ~CMFileReader() override;

    // Stores the path (a new file ends the running transfer) and sets the
    // size to 0; SetFileSize then reads the size from the file system.
    // Returns true when the path names another file than before.
    bool SetFilepath(const QString &strPath);
    void SetFileSize();
    qint64 GetFileSize() const { return mnFileSize.load(); }
    void SetSeekValue(unsigned long nOffset) { mnStartOffset.store(quint32(nOffset)); }
    quint32 GetSeekValue() const { return mnStartOffset.load(); }
    QString GetFilePath() const;
    // True while a transfer is queued or runs (the file is then in use).
    bool IsFileOpen() const { return mnActive.loadAcquire() > 0; }

signals:
    void fTransfer(int nOffset);
    void signalFileWrite(QByteArray baData, int nTransfer);

public slots:
    void SlotStartFileTransfer();
    void SlotStopFileTransfer();
    void SlotStopMidFileTransfer();
    void FileTransfer(int nOffset = 0);

private:
    void handOver(const QByteArray &baData, int nTransfer);

    std::atomic<bool> mbStop{false};
    std::atomic<bool> mbAbort{false};
    QFile mcFile;
    CMFileSenderSocket *mpOwner = nullptr;
    std::atomic<quint32> mnStartOffset{0};
    std::atomic<qint64> mnFileSize{0};
    QString mstrFilePath;
    mutable QMutex mcPathLock;
    QAtomicInt mnActive;
};

#endif
