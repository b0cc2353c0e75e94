/*
 * Runs the sending side on its own thread: run() binds the sockets, creates the sink, sets up RTCP
 * and enters the event loop, whose timer events drive the packets. play() and afterPlaying() form
 * a cycle over the shared gpSink and gpSource, replacing each source that ends with a new one.
 * gpSink must be set before play() runs.
 */
#include "CStreamingThread.h"

#include "CRtpEndpoints.h"
#include "MP3FileSource.h"
#include "MPEG1or2AudioRTPSink.h"

#include <QSysInfo>
#include <QUdpSocket>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Live for the thread's whole run (the thread is the only user).
MPEG1or2AudioRTPSink *gpSink = nullptr;
MP3FileSource *gpSource = nullptr;

void streamMessage(const char *pszText)
{
    std::fputs(pszText, stderr);
    std::fflush(stderr);
}

void afterPlaying(void *pClientData);

void play()
{
    gpSource = MP3FileSource::createNew("test.mp3");
    if (!gpSource) {
        streamMessage("Unable to open file \"");
        streamMessage("test.mp3");
        streamMessage("\" as a MP3 file source\n");
        std::fflush(stdout);
        // Ends the whole process from this thread, skipping static destructors and exit handlers
        // while the main thread may still be capturing.
        std::_Exit(1);
    }
    streamMessage("Beginning streaming...\n");
    gpSink->startPlaying(gpSource, afterPlaying, nullptr);
}

void afterPlaying(void *)
{
    streamMessage("...done streaming\n");
    // The sink must let go of the source before it is deleted.
    gpSink->stopPlaying();
    delete gpSource;
    gpSource = nullptr;
    // A new source takes up the queue where the old one stopped.
    play();
}

// Datagrams of the stream never leave the local network.
void setTtlOne(QUdpSocket &oSocket)
{
    const int nTtl = 1;
    ::setsockopt(int(oSocket.socketDescriptor()), IPPROTO_IP, IP_TTL, &nTtl, sizeof(nTtl));
}

} // namespace

// Keeps the pointer, not the rate: the int must stay alive until run() has read it.
CStreamingThread::CStreamingThread(const QHostAddress &oDestination, quint16 nPort, const int *pSampleRate)
    : moDestination(oDestination)
    , mnPort(nPort)
    , mpSampleRate(pSampleRate)
{
}

unsigned char CStreamingThread::payloadTypeForRate(int nRate)
{
    if (nRate == 44100)
        return 14;
    if (nRate == 48000)
        return 15;
    return 0;
}

void CStreamingThread::run()
{
    QUdpSocket oRtp;
    QUdpSocket oRtcp;
    // Ephemeral local ports: a receiver on this host may own the stream's port.
    if (!oRtp.bind(QHostAddress(QHostAddress::AnyIPv4), 0) || !oRtcp.bind(QHostAddress(QHostAddress::AnyIPv4), 0)) {
        std::fprintf(stderr, "audiosend: no UDP socket: %s\n", qPrintable(oRtp.errorString()));
        std::fflush(stderr);
        return;
    }
    setTtlOne(oRtp);
    setTtlOne(oRtcp);

    const unsigned char nPayloadType = payloadTypeForRate(*mpSampleRate);
    if (nPayloadType == 0) {
        std::fprintf(stderr, "audiosend: the stream has no payload type for %d Hz; nothing is sent\n",
                     *mpSampleRate);
        std::fflush(stderr);
        return;
    }
    // Created here rather than in the constructor, so that the sink and its timer belong to this
    // thread and its event loop.
    gpSink = MPEG1or2AudioRTPSink::createNew(&oRtp, moDestination, mnPort, nPayloadType);

    const QByteArray baCname = QSysInfo::machineHostName().toLocal8Bit().left(100);
    CRtcpInstance oRtcpInstance(&oRtcp, 160, baCname, &gpSink->sender(), nullptr);
    oRtcpInstance.setDestination(moDestination, quint16(mnPort + 1));

    // Blocks until the first chunk is queued; the timer it starts fires only once exec() is
    // running.
    play();
    exec();
}
