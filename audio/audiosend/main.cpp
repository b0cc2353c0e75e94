// audiosend: sends what this PC plays to a room unit as an RTP MP3 stream.
//
//   audiosend <unit address>:<port>
//
// The main thread captures and encodes; the streaming thread sends. The
// program runs until it is ended from outside.
#include "CAudioCapture.h"
#include "CSendTarget.h"
#include "CStreamingThread.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList lstArgs = app.arguments();
    if (lstArgs.size() < 2) {
        std::fprintf(stderr, "audiosend: expects one argument, <unit address>:<port>\n");
        return 2;
    }
    CSendTarget oTarget;
    QString strError;
    if (!oTarget.parse(lstArgs.at(1), strError)) {
        std::fprintf(stderr, "audiosend: %s\n", qPrintable(strError));
        return 2;
    }

    CAudioCapture oCapture;
    if (!oCapture.StartCapture()) {
        std::fprintf(stderr, "audiosend: audio capture does not start\n");
        return 3;
    }
    const int nSampleRate = oCapture.sampleRate();

    CStreamingThread oStreaming(oTarget.moAddress, oTarget.mnPort, &nSampleRate);
    oStreaming.start();
    oCapture.EncodeLoop();
    std::fprintf(stderr, "audiosend: audio capture has stopped\n");
    std::fflush(stderr);
    return app.exec();
}
