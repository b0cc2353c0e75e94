/*
 * Streams an X display to one viewer over TCP by relaying an ffmpeg child's output into the
 * socket. A sender either dials out, retrying on a timer, or takes over a socket that is already
 * connected; both ways meet in onConnected(), which writes the header and starts the encoder. From
 * then on the encoder's output signal drives the relay. Whether mpEncoder is set tells the socket
 * handlers if streaming has begun. Failures and normal ends alike go through stop(), which acts
 * once and emits finished() last.
 */
#include "CScreenSender.h"

#include "CChildProcess.h"
#include "CPresentHeader.h"
#include "CUnitConfig.h"
#include "CUnitKey.h"
#include "CViewerAdmissions.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <cstdio>

CScreenSender::CScreenSender(const QString &strHost, quint16 nPort, const QString &strUser,
                             const QString &strDisplay, QObject *pParent)
    : QObject(pParent), mstrHost(strHost), mnPort(nPort), mstrUser(strUser), mstrDisplay(strDisplay),
      mpSocket(new QTcpSocket(this))
{
    watchSocket();
    connect(mpSocket, &QTcpSocket::connected, this, &CScreenSender::onConnected);
    mcRetry.setSingleShot(true);
    mcRetry.setInterval(RetryMs);
    connect(&mcRetry, &QTimer::timeout, this, &CScreenSender::tryConnect);
}

// The socket is already connected, so connected() is not wired here; start() sees its state and
// calls onConnected() directly. As a child of this sender the socket is destroyed with it, not
// with the server that accepted it.
CScreenSender::CScreenSender(QTcpSocket *pConnected, const QString &strUser, const QString &strDisplay,
                             QObject *pParent)
    : QObject(pParent), mstrHost(CViewerAdmissions::addressText(pConnected->peerAddress())), mnPort(pConnected->peerPort()),
      mstrUser(strUser), mstrDisplay(strDisplay), mpSocket(pConnected), mbAccepted(true)
{
    mpSocket->setParent(this);
    watchSocket();
}

void CScreenSender::watchSocket()
{
    connect(mpSocket, &QTcpSocket::errorOccurred, this, &CScreenSender::onSocketError);
    connect(mpSocket, &QTcpSocket::disconnected, this, &CScreenSender::onDisconnected);
}

CScreenSender::~CScreenSender()
{
    if (mpEncoder && mpEncoder->state() != QProcess::NotRunning) {
        mpEncoder->kill();
        mpEncoder->waitForFinished(2000);
    }
}

void CScreenSender::start()
{
    if (mpSocket->state() == QAbstractSocket::ConnectedState)
        onConnected();
    else
        tryConnect();
}

void CScreenSender::tryConnect()
{
    ++mnAttempts;
    // Clears what a failed attempt left behind, since the socket must be unconnected before it can
    // dial again.
    mpSocket->abort();
    mpSocket->connectToHost(mstrHost, mnPort);
}

// An error while streaming is left to onDisconnected(), so a viewer that resets the connection
// still counts as a normal end with code 0.
void CScreenSender::onSocketError()
{
    if (mbStopped)
        return;
    if (mpEncoder) {
        // Connected before: the viewer went away (onDisconnected follows).
        return;
    }
    if (mbAccepted) {
        stop(1, QStringLiteral("the viewer's connection failed (%1)").arg(mpSocket->errorString()));
        return;
    }
    // tryConnect() has already counted the attempt that failed: with ConnectAttempts at 10,
    // failures 1 to 9 each start the one-second timer and the tenth gives up.
    if (mnAttempts < ConnectAttempts) {
        mcRetry.start();
        return;
    }
    stop(1, QStringLiteral("no viewer at %1:%2 (%3)").arg(mstrHost).arg(mnPort).arg(mpSocket->errorString()));
}

void CScreenSender::onConnected()
{
    // The unit's own viewer lets the unit's own presentations in by the
    // unit key (nothing goes to a viewer on another machine, and nothing
    // to a viewer that connected to us).
    if (!mbAccepted)
        CUnitKey::present(mpSocket);
    CPresentHeader oHeader;
    oHeader.strUser = mstrUser;
    // Queued before the encoder is started, so the header goes out ahead of the picture bytes.
    mpSocket->write(oHeader.serialize());

    // A configured 100 becomes 60 and a 0 becomes 1. The key frame interval below is twice this
    // rate, so the default 15 gives a key frame every 30 frames.
    const int nRate = qBound(1, CUnitConfig::intValue(QStringLiteral("presentation/framerate"), 15), 60);
    const QString strFfmpeg = CUnitConfig::programPath(QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg"));
    mpEncoder = new CChildProcess(this);
    mpEncoder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(mpEncoder, &QProcess::readyReadStandardOutput, this, &CScreenSender::onEncoderOutput);
    connect(mpEncoder, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CScreenSender::onEncoderFinished);
    connect(mpEncoder, &QProcess::errorOccurred, this, [this](QProcess::ProcessError eError) {
        if (eError == QProcess::FailedToStart)
            stop(1, QStringLiteral("cannot start the encoder: %1").arg(mpEncoder->errorString()));
    });
    // x264 needs even picture sizes; a key frame every two seconds lets a
    // viewer that starts late show the picture soon.
    mpEncoder->start(strFfmpeg,
                     {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-nostdin"),
                      QStringLiteral("-f"), QStringLiteral("x11grab"), QStringLiteral("-draw_mouse"),
                      QStringLiteral("1"), QStringLiteral("-framerate"), QString::number(nRate),
                      QStringLiteral("-i"), mstrDisplay, QStringLiteral("-vf"),
                      QStringLiteral("scale=trunc(iw/2)*2:trunc(ih/2)*2,format=yuv420p"),
                      QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"),
                      QStringLiteral("ultrafast"), QStringLiteral("-tune"), QStringLiteral("zerolatency"),
                      QStringLiteral("-g"), QString::number(nRate * 2), QStringLiteral("-f"),
                      QStringLiteral("mpegts"), QStringLiteral("pipe:1")});
    std::fprintf(stdout, "NUVPresentationServer: presenting %s to %s:%u\n", qPrintable(mstrDisplay),
                 qPrintable(mstrHost), unsigned(mnPort));
    std::fflush(stdout);
}

void CScreenSender::close()
{
    stop(0, QStringLiteral("the stream to %1 was ended").arg(mstrHost));
}

void CScreenSender::onEncoderOutput()
{
    const QByteArray baChunk = mpEncoder->readAllStandardOutput();
    if (mpSocket->state() != QAbstractSocket::ConnectedState)
        return;
    // A network slower than the picture: drop rather than pile up; the
    // viewer's demultiplexer finds the next packet again.
    if (mpSocket->bytesToWrite() > MaxBacklog) {
        // Logged once per slow spell; the next chunk that gets written clears the flag.
        if (!mbDropping)
            std::fprintf(stderr, "NUVPresentationServer: the network is too slow, dropping pictures\n");
        mbDropping = true;
        return;
    }
    mbDropping = false;
    mpSocket->write(baChunk);
}

void CScreenSender::onEncoderFinished()
{
    stop(1, QStringLiteral("the encoder stopped (exit code %1)").arg(mpEncoder->exitCode()));
}

void CScreenSender::onDisconnected()
{
    if (mpEncoder)
        stop(0, QStringLiteral("the viewer closed the presentation"));
}

void CScreenSender::stop(int nExitCode, const QString &strWhy)
{
    if (mbStopped)
        return;
    // Set first because abort() below can emit disconnected() at once, which leads back here
    // through onDisconnected().
    mbStopped = true;
    mcRetry.stop();
    std::fprintf(nExitCode ? stderr : stdout, "NUVPresentationServer: %s\n", qPrintable(strWhy));
    std::fflush(nExitCode ? stderr : stdout);
    if (mpEncoder) {
        disconnect(mpEncoder, nullptr, this, nullptr);
        mpEncoder->kill();
        mpEncoder->waitForFinished(2000);
    }
    mpSocket->abort();
    // Comes last because the receiver may quit the event loop or schedule this object's deletion.
    emit finished(nExitCode);
}
