// NUVPresentationServer: the presenter's side of a presentation.
//
//   NUVPresentationServer <scrambled text>
//
// The one argument is the client's scrambled option line (host, port 9990,
// user). The server sends the X display named by $DISPLAY to the viewer at
// host:port and, while it runs, serves the same display over RTSP on port
// 5544 ([presentation]/rtsp_port) under any "<name>.sdp" path, to that host,
// to this machine and to the addresses admitted on the standard input (see
// below) only.
//
//   NUVPresentationServer --serve <port> <user>
//
// The room unit's form: viewers connect to the port (9992) and each is sent
// the display named by $DISPLAY, under the user's name, until it leaves.
//
// In both forms the room unit's client admits viewers on the standard input
// ("allow <address>" and "deny <address>" lines, CViewerAdmissions.h); in
// the room unit's form only they are served.
#include "CConnectionLimit.h"
#include "CNUVFunc.h"
#include "CPresentHeader.h"
#include "CPresentationArgs.h"
#include "CRtspScreenServer.h"
#include "CScreenSender.h"
#include "CRtspGate.h"
#include "CScreenServer.h"
#include "CUnitConfig.h"
#include "CViewerAdmissions.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <cstdio>

namespace {

int serve(QCoreApplication &app, const QStringList &lstArgs)
{
    bool bOk = false;
    const uint nPort = lstArgs.value(0).toUInt(&bOk);
    const QString strUser = lstArgs.value(1).trimmed();
    if (lstArgs.size() != 2 || !bOk || nPort == 0 || nPort > 65535 || strUser.isEmpty()
        || strUser.size() > CPresentHeader::MaxUser) {
        std::fprintf(stderr, "NUVPresentationServer: --serve expects a port from 1 to 65535 and a user name\n");
        return 2;
    }
    const QString strDisplay = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    if (strDisplay.isEmpty()) {
        std::fprintf(stderr, "NUVPresentationServer: no X display to serve (DISPLAY is not set)\n");
        return 3;
    }
    CViewerAdmissions oAdmissions;
    oAdmissions.read(0);
    CScreenServer oServer(strUser, strDisplay, &oAdmissions);
    QString strError;
    if (!oServer.listen(quint16(nPort), strError)) {
        std::fprintf(stderr, "NUVPresentationServer: %s\n", qPrintable(strError));
        return 1;
    }
    std::fprintf(stdout, "NUVPresentationServer: serving %s to viewers on port %u\n", qPrintable(strDisplay), nPort);
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    CConnectionLimit::raiseDescriptorLimit();
    QCoreApplication app(argc, argv);
    const QStringList lstArgs = app.arguments();
    if (lstArgs.value(1) == QLatin1String("--serve"))
        return serve(app, lstArgs.mid(2));
    if (lstArgs.size() != 2) {
        std::fprintf(stderr, "NUVPresentationServer: expects one argument, the client's scrambled option line\n");
        return 2;
    }
    CPresentationArgs oArgs;
    QString strError;
    if (!oArgs.parse(CNUVFunc::Decryption(lstArgs.at(1), true), strError)) {
        std::fprintf(stderr, "NUVPresentationServer: the argument does not decode to an option line: %s\n",
                     qPrintable(strError));
        return 2;
    }
    const QString strDisplay = QString::fromLocal8Bit(qgetenv("DISPLAY"));
    if (strDisplay.isEmpty()) {
        std::fprintf(stderr, "NUVPresentationServer: no X display to present (DISPLAY is not set)\n");
        return 3;
    }

    const int nRate = qBound(1, CUnitConfig::intValue(QStringLiteral("presentation/framerate"), 15), 60);
    const int nRtspPort = CUnitConfig::intValue(QStringLiteral("presentation/rtsp_port"), 5544);
    CViewerAdmissions oAdmissions;
    oAdmissions.read(0);
    CRtspScreenServer oRtsp;
    CRtspGate oGate(&oRtsp, &oAdmissions);
    oGate.allowHost(oArgs.strHost);
    if (nRtspPort > 0 && nRtspPort < 65536) {
        if (!oRtsp.start(nRate, strError))
            std::fprintf(stderr, "NUVPresentationServer: no rtsp service: %s\n", qPrintable(strError));
        else if (!oGate.listen(QHostAddress::Any, quint16(nRtspPort)))
            std::fprintf(stderr, "NUVPresentationServer: no rtsp service: port %d is not free (%s)\n", nRtspPort,
                         qPrintable(oGate.errorString()));
        else
            std::fprintf(stdout, "NUVPresentationServer: serving rtsp on port %d\n", nRtspPort);
        std::fflush(stdout);
        std::fflush(stderr);
    }

    CScreenSender oSender(oArgs.strHost, oArgs.nPort, oArgs.strUser, strDisplay);
    QObject::connect(&oSender, &CScreenSender::finished, &app, &QCoreApplication::exit);
    oSender.start();
    const int nResult = app.exec();
    oRtsp.stop();
    return nResult;
}
