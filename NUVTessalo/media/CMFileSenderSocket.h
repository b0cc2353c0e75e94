#ifndef CMFILESENDERSOCKET_H
#define CMFILESENDERSOCKET_H

#include <QAtomicInt>
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class CMFileReader;
class CMainWindow;
class QThread;
class QTcpSocket;

// The client's side of the relay feed link: a TCP connection from the
// client to port 9955 of the room unit, over which a relay peer asks for the
// size and the bytes of a media file, and the client answers.
//
// Peer to client, ASCII; every read is one text (up to a NUL), split at "@";
// only pieces followed by "@" are commands, the rest of a read is dropped:
//   "SIZE" <one separator> <path>   -> "SIZE-" <size in decimal> "\n"
//   "RETR"                          -> "RETR" <bytes from the start offset> "EOF" (or "ABOR")
//   "ABOR"                          -> "ABOR" (at once when no transfer runs)
//   "REST-" <offset>                -> start offset, no answer
//   <offset>                        -> start offset, no answer
// Client to peer: raw bytes in order with no framing; the peer tells the
// data from the end marker by counting against the size it was given.
//
// The socket and every write live on the main thread; the file is read in
// 4096-byte chunks by a CMFileReader on a thread of its own, which hands
// each chunk over and waits until it has been written.
//
// Only files of the media library are served: a path the library does not
// hold is answered like a file that does not exist.
class CMFileSenderSocket : public QObject
{
    Q_OBJECT
public:
    static const quint16 knRelayPort = 9955;
    static const int knConnectWaitMs = 2000;
    static const int knWriteWaitMs = 100;

    // Neither the main window nor the parent is used; the media control
    // object owns the feeder.
    CMFileSenderSocket(CMainWindow *pMainWindow, QObject *pParent = nullptr);
    ~CMFileSenderSocket() override;

    void LocationToConnect(const QString &strHost) { mstrHost = strHost; }
    void SetAllowedFiles(const QStringList &lstPaths);
    void CreateFileReaderThread();
    bool IsConnected() const;

    // Used by the reader thread.
    void SetWriteSuppressed(bool bOn) { mbWriteSuppressed.storeRelease(bOn ? 1 : 0); }
    bool WriteSuppressed() const { return mbWriteSuppressed.loadAcquire() != 0; }
    int CurrentTransfer() const { return mnTransfer.loadAcquire(); }

signals:
    void StartFileTransfer();
    void StopFileTransfer();
    void StopMidFileTransfer();
    void closetheSocket();

public slots:
    void SlotConnectToSocket();
    void SlotDisconnectFromSocket(int nMode);
    void SlotCloseTheSocket();
    void SlotReadyRead();
    // nTransfer tags the bytes of one transfer; bytes of a transfer that a
    // change of file or the end of the link has ended are dropped.
    void SlotWriteDataOnSocket(QByteArray baData, int nTransfer = -1);

private:
    void handleCommand(const QByteArray &baPiece);
    QString servedPath(const QString &strPath) const;
    void endReaderThread(int nWaitMs);

    QAtomicInt mbWriteSuppressed;
    QAtomicInt mnTransfer;
    QThread *mpReaderThread = nullptr;
    QTcpSocket *mpSocket = nullptr;
    CMainWindow *mpMainWindow = nullptr;
    CMFileReader *mpReader = nullptr;
    QString mstrHost;
    QString mstrFilePath;
    QStringList mlstAllowed;   // canonical paths
};

#endif
