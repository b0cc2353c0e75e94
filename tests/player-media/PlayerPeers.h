#ifndef PLAYERPEERS_H
#define PLAYERPEERS_H

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpSocket>

// Real peers of the stream player for the tests: a client connection on the
// display command port that keeps everything it receives, the FTP server a
// participant's file relay stands for, an RTSP server, and clips made by
// ffmpeg at test time.

// A Play record as the clients write it.
QByteArray playRecord(int nOperation, const QStringList &lstFiles = QStringList(), int nUserHandle = 0,
                      bool bFileSelected = true);

// Makes an h264/aac mp4 of the test pattern; false when ffmpeg fails.
bool makeClip(const QString &strPath, int nSeconds, const QString &strSize = QStringLiteral("320x240"),
              const QString &strBitrate = QString());

// One connection to NUVPlayer's command port. Every read is kept as one
// chunk: the status texts carry no separator, and the program writes them
// hundreds of milliseconds apart.
class CommandPeer : public QObject
{
    Q_OBJECT
public:
    CommandPeer();
    // Connects as the unit's own client (with the unit key) unless told not.
    bool open(quint16 nPort = 9984, bool bUnitKey = true);
    void send(const QByteArray &baText);
    void close();
    QTcpSocket *socket() { return &moSocket; }

    QByteArray all() const { return mbaAll; }
    QList<QByteArray> chunks() const { return mlstChunks; }
    void clear();
    // Position texts received (each read that is a plain number).
    QList<double> positions() const;
    // Waits (bounded) until pred holds; events are processed meanwhile.
    bool waitFor(const std::function<bool()> &pred, int nTimeoutMs);
    // Sends a command and waits for the first reply chunk that starts with strPrefix.
    QByteArray ask(const QByteArray &baText, const QByteArray &baPrefix, int nTimeoutMs = 5000);

private:
    QTcpSocket moSocket;
    QByteArray mbaAll;
    QList<QByteArray> mlstChunks;
};

// Waits (bounded) until "getPlS" is answered with baReply, asking on a
// connection of its own each time. One read is one command: a question sent
// on the connection that has just sent a record can reach the program in the
// same read and make the record unreadable (the record is then lost), so a
// sender that gets no reply to its record asks elsewhere.
bool waitPlayState(const QByteArray &baReply, int nTimeoutMs, quint16 nPort = 9984);

// pyftpdlib serving a folder anonymously, read-only, on 127.0.0.1:nPort;
// with nBytesPerSecond, its data connections send no faster than that (as a
// participant's relay over a real network does).
class FtpPeer
{
public:
    ~FtpPeer();
    bool start(const QString &strFolder, quint16 nPort = 9954, int nBytesPerSecond = 0);
    void stop();
    qint64 pid() const;
    bool freeze();     // SIGSTOP: the connection stays open and sends nothing
    bool thaw();

private:
    QProcess *mpProcess = nullptr;
};

// cvlc (as user nobody: it refuses root) serving a clip in a loop at
// rtsp://127.0.0.1:<port>/<name>.
class RtspPeer
{
public:
    ~RtspPeer();
    bool start(const QString &strClip, const QString &strName, quint16 nPort = 5544);
    void stop();

private:
    QProcess *mpProcess = nullptr;
};

// Children of a process whose command name is strName (from /proc).
QList<qint64> childProcesses(qint64 nParent, const QString &strName);

#endif
