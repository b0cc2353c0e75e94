#ifndef CSCREENSENDER_H
#define CSCREENSENDER_H

#include <QObject>
#include <QString>
#include <QTimer>

class CChildProcess;
class QTcpSocket;

// Sends the X display to the viewer: connects to host:port (or takes a
// connection a viewer made to us), writes the presentation header and then
// relays what ffmpeg makes of the display (x11grab, H.264, MPEG-TS on its
// standard output). Ends when the viewer closes the connection or ffmpeg
// stops.
class CScreenSender : public QObject
{
    Q_OBJECT
public:
    enum { ConnectAttempts = 10, RetryMs = 1000, MaxBacklog = 8 * 1024 * 1024 };

    CScreenSender(const QString &strHost, quint16 nPort, const QString &strUser,
                  const QString &strDisplay, QObject *pParent = nullptr);
    // A viewer that connected to us: the sender owns the socket from here.
    CScreenSender(QTcpSocket *pConnected, const QString &strUser, const QString &strDisplay,
                  QObject *pParent = nullptr);
    ~CScreenSender() override;

    void start();
    // The viewer's address (for a viewer that connected to us).
    QString peer() const { return mstrHost; }
    // Ends the stream as a viewer that leaves would.
    void close();

signals:
    void finished(int nExitCode);

private slots:
    void tryConnect();
    void onConnected();
    void onSocketError();
    void onDisconnected();
    void onEncoderOutput();
    void onEncoderFinished();

private:
    void watchSocket();
    void stop(int nExitCode, const QString &strWhy);

    QString mstrHost;
    quint16 mnPort;
    QString mstrUser;
    QString mstrDisplay;
    QTcpSocket *mpSocket;
    CChildProcess *mpEncoder = nullptr;
    QTimer mcRetry;
    int mnAttempts = 0;
    bool mbAccepted = false;
    bool mbStopped = false;
    bool mbDropping = false;
};

#endif
