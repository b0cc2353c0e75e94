#include "VlcRelay.h"

#include "CUnitConfig.h"
#include "CChildProcess.h"

#include <QtDebug>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

VlcRelay::VlcRelay(const QString &strSource, int nTimeoutSeconds, QObject *pParent)
    : QObject(pParent), mstrSource(strSource), mnTimeoutSeconds(nTimeoutSeconds)
{
}

VlcRelay::~VlcRelay()
{
    stop();
}

QString VlcRelay::start()
{
    stop();
    int anPipe[2];
    // Closed on exec: only the relay's own child gets its end.
    if (::pipe2(anPipe, O_CLOEXEC) != 0) {
        qWarning() << "VlcRelay: no pipe for the relay of" << mstrSource << ":" << qt_error_string(errno);
        return QString();
    }
    mnOutput = anPipe[0];
    const int nInput = anPipe[1];
    CChildProcess *pChild = new CChildProcess(this);
    pChild->passDescriptor(nInput);
    mpProcess = pChild;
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
        // A session joins the presentation's H.264 in the middle of a
        // picture: the first packet then starts with the rest of a NAL unit
        // and no start code, which the MPEG-TS writer refuses for a stream's
        // first packet, ending the relay (about one start in ten). Rewritten
        // unit by unit, every packet starts with one; what precedes the
        // first start code is dropped.
        QStringLiteral("-bsf:v"), QStringLiteral("filter_units=pass_types=0-31"),
        QStringLiteral("-f"), QStringLiteral("mpegts"),
        QStringLiteral("pipe:%1").arg(nInput)};
    mbStopping = false;
    mpProcess->start(CUnitConfig::programPath(QStringLiteral("ffmpeg"), QStringLiteral("/usr/bin/ffmpeg")),
                     lstArgs);
    // The child has its copy: the stream ends for libvlc when the child ends.
    ::close(nInput);
    return QStringLiteral("fd://%1").arg(mnOutput);
}

void VlcRelay::closeOutput()
{
    if (mnOutput < 0)
        return;
    ::close(mnOutput);
    mnOutput = -1;
}

void VlcRelay::stop()
{
    if (!mpProcess) {
        closeOutput();
        return;
    }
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
    closeOutput();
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
