// audiorecv: plays the RTP MP3 stream that a presenter's audio sender sends
// to this room unit.
//
//   audiorecv [port]      (6666 when none is given)
//
// RTP on the port, RTCP on the port above it, from any sender. The room
// unit's client starts one receiver per audio port and ends it with a kill;
// nothing in the receiver ends the process.
#include "CReceivePort.h"
#include "CRtpEndpoints.h"
#include "FileSink.h"
#include "MPEG1or2AudioRTPSource.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QTimer>
#include <QUdpSocket>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>

namespace {

struct sessionState_t
{
    MPEG1or2AudioRTPSource *source = nullptr;
    FileSink *sink = nullptr;
    CRtcpInstance *rtcpInstance = nullptr;
} sessionState;

void message(const char *pszText)
{
    std::fputs(pszText, stderr);
    std::fflush(stderr);
}

void afterPlaying(void *)
{
    message("...done receiving\n");
    // Closed from the event loop: this runs inside a call of the sink and the
    // source. The process stays, idle, until it is ended from outside.
    QTimer::singleShot(0, []() {
        delete sessionState.rtcpInstance;
        sessionState.rtcpInstance = nullptr;
        delete sessionState.sink;
        sessionState.sink = nullptr;
        delete sessionState.source;
        sessionState.source = nullptr;
    });
}

// Exclusive: a second receiver on the same port fails instead of sharing
// (and stealing) the stream.
bool bindSocket(QUdpSocket &oSocket, quint16 nPort)
{
    if (!oSocket.bind(QHostAddress(QHostAddress::AnyIPv4), nPort, QAbstractSocket::DontShareAddress))
        return false;
    const int nTtl = 1;
    ::setsockopt(int(oSocket.socketDescriptor()), IPPROTO_IP, IP_TTL, &nTtl, sizeof(nTtl));
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);

    CReceivePort oPort;
    QString strError;
    if (!oPort.parse(app.arguments(), strError)) {
        std::fprintf(stderr, "audiorecv: %s\n", qPrintable(strError));
        return 2;
    }

    sessionState.sink = FileSink::createNew("stdout", 20000, 0);
    if (!sessionState.sink) {
        message("audiorecv: the output file does not open\n");
        return 3;
    }

    // Both sockets live for the whole process.
    static QUdpSocket oRtpSocket;
    static QUdpSocket oRtcpSocket;
    if (!bindSocket(oRtpSocket, oPort.mnPort) || !bindSocket(oRtcpSocket, oPort.mnRtcpPort)) {
        std::fprintf(stderr, "audiorecv: UDP ports %u and %u cannot be opened: %s\n", oPort.mnPort,
                     oPort.mnRtcpPort,
                     qPrintable(oRtpSocket.state() == QAbstractSocket::BoundState ? oRtcpSocket.errorString()
                                                                                   : oRtpSocket.errorString()));
        return 3;
    }

    sessionState.source = MPEG1or2AudioRTPSource::createNew(&oRtpSocket, 14, 90000);
    const QByteArray baCname = QSysInfo::machineHostName().toLocal8Bit().left(100);
    sessionState.rtcpInstance = new CRtcpInstance(&oRtcpSocket, 160, baCname, nullptr,
                                                  sessionState.source->receiver());

    message("Beginning receiving multicast stream...\n");
    sessionState.sink->startPlaying(sessionState.source, afterPlaying, nullptr);
    return app.exec();
}
