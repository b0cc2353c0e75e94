#ifndef CFTPSESSION_H
#define CFTPSESSION_H

#include "CFtpLineReader.h"
#include "CUnitKey.h"
#include "CFtpRoot.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QFile;
class QTcpServer;
class QTcpSocket;

// One control connection of the relay: a read-only FTP dialogue (RFC 959
// with EPSV, SIZE, REST and MDTM) over the served folder. Only passive data
// connections are offered, and only from the peer of the control connection.
//
// Grammar: lines "VERB[ argument]" ended by CR LF (a bare LF is taken too);
// replies "NNN text" CR LF. A line longer than MaxLine ends the session.
//
// A peer that sends commands and never reads the replies must not make the
// relay hold the replies without limit: once more than the queue limit waits
// to be written, the session stops reading commands (at most ReadBufferBytes
// stay in its read buffer, the rest waits in the peer's socket) and goes on
// when the peer has read enough.
class CFtpSession : public QObject
{
    Q_OBJECT
public:
    enum {
        MaxLine = 2048,
        IdleTimeoutMs = 300000,
        DataTimeoutMs = 15000,
        ChunkSize = 65536,
        ReadBufferBytes = 16384,
        DefaultMaxQueuedBytes = 256 * 1024
    };

    // nMaxQueuedBytes: reply bytes that may wait for the peer before the
    // session stops reading its commands.
    CFtpSession(QTcpSocket *pControl, const CFtpRoot &oRoot, qint64 nMaxQueuedBytes = DefaultMaxQueuedBytes,
                QObject *pParent = nullptr);
    ~CFtpSession() override;

signals:
    void closed();
    void loggedIn();

private slots:
    void onControlReadyRead();
    void onControlBytesWritten();
    void onControlGone();
    void onDataConnection();
    void onDataBytesWritten();
    void onDataGone();
    void onDataTimeout();

private:
    enum Pending { NoTransfer, SendFile, SendList };

    void handleLine(const QByteArray &baLine);
    void reply(const QByteArray &baText);
    void close();

    bool openPassive();
    void closeData();
    void startTransferWhenReady();
    void finishTransfer(const QByteArray &baReply);
    void pumpFile();

    QString displayPath(const QString &strPath) const;
    QByteArray listing(const QString &strPath, bool bNamesOnly) const;

    QTcpSocket *mpControl;
    CFtpRoot mcRoot;
    QString mstrCwd;
    qint64 mnMaxQueued;
    CFtpLineReader mcLines;
    CUnitKey::Gate mcGate; // the control connection's first bytes
    bool mbPaused = false;
    bool mbPauseLogged = false;
    bool mbUser = false;
    bool mbLoggedIn = false;
    bool mbClosed = false;
    qint64 mnRestart = 0;
    QTimer mcIdle;
    QTimer mcDataTimer;

    QTcpServer *mpPassive = nullptr;
    QPointer<QTcpSocket> mpData;
    Pending meePending = NoTransfer;
    QFile *mpFile = nullptr;
    QByteArray mbaListing;
};

#endif
