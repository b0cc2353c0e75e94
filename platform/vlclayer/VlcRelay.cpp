#include "VlcRelay.h"

#include "CUnitConfig.h"
#include "CChildProcess.h"

#include <QHostAddress>
#include <QUdpSocket>
#include <QtDebug>

VlcRelay::VlcRelay(const QString &strSource, int nTimeoutSeconds, QObject *pParent)
    : QObject(pParent), mstrSource(strSource), mnTimeoutSeconds(nTimeoutSeconds)
{
}

VlcRelay::~VlcRelay()
{
    stop();
}

quint16 VlcRelay::freeUdpPort()
{
    // Let the system pick a free port, then hand it to the child. Another
    // program could take it in between; the relay then fails and the play
    // ends with an error, as any stream that cannot be opened.
    QUdpSocket oSocket;
    if (!oSocket.bind(QHostAddress(QHostAddress::LocalHost), quint16(0)))
        return 0;
    return oSocket.localPort();
}

QString VlcRelay::start()
{
    stop();
    const quint16 nPort = freeUdpPort();
    if (nPort == 0)
        return QString();
    mpProcess = new CChildProcess(this);
    mpProcess->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    mpProcess->setStandardOutputFile(QProcess::nullDevice());
    mpProcess->setStandardInputFile(QProcess::nullDevice());
    QProcess *pProcess = mpProcess;
    connect(pProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            [this, pProcess]() { onFinished(pProcess); });
    // Queued: a program that cannot be started is reported from inside
    // start(), before the caller has taken the address.
    connect(pProcess, &QProcess::errorOccurred, this, [this, pProcess](QProcess::ProcessError eError) {
        if (eError == QProcess::FailedToStart)
            onFinished(pProcess);
    }, Qt::QueuedConnection);
    const QStringList lstArgs = {
        QStringLiteral("-nostdin"), QStringLiteral("-hide_banner"),
        QStringLiteral("-loglevel"), QStringLiteral("error"),
        // socket time-out of the RTSP input, in microseconds
        QStringLiteral("-timeout"), QString::number(qint64(mnTimeoutSeconds) * 1000000),
        QStringLiteral("-i"), mstrSource,
        QStringLiteral("-c"), QStringLiteral("copy"),
        QStringLiteral("-f"), QStringLiteral("mpegts"),
        QStringLiteral("udp://127.0.0.1:%1?pkt_size=1316").arg(nPort)};
    mbStopping = false;
    mpProcess->start(CUnitConfig::programPath(QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")),
                     lstArgs);
    return QStringLiteral("udp://@127.0.0.1:%1").arg(nPort);
}

void VlcRelay::stop()
{
    if (!mpProcess)
        return;
    mbStopping = true;
    QProcess *pProcess = mpProcess;
    mpProcess = nullptr;
    pProcess->disconnect(this);
    if (pProcess->state() != QProcess::NotRunning) {
        pProcess->terminate();
        if (!pProcess->waitForFinished(2000)) {
            pProcess->kill();
            pProcess->waitForFinished(2000);
        }
    }
    pProcess->deleteLater();
}

bool VlcRelay::isRunning() const
{
    return mpProcess && mpProcess->state() != QProcess::NotRunning;
}

void VlcRelay::onFinished(QProcess *pProcess)
{
    if (mbStopping || !mpProcess || pProcess != mpProcess)
        return;
    mpProcess = nullptr;
    pProcess->disconnect(this);
    pProcess->deleteLater();
    emit finished();
}
