// NUVViewer: the viewer of presentations.
//
//   NUVViewer                          the room unit's viewer: presenters on
//                                      port 9990, full screen on the room
//                                      display; the client's viewer link on
//                                      127.0.0.1:9991
//   NUVViewer --Listen <port>          a participant's viewer for an older
//                                      room unit: the unit's stream arrives
//                                      on that port; no viewer link
//   NUVViewer --newConnect <host>:<port>
//                                      a participant's viewer for a newer
//                                      room unit: it fetches the unit's
//                                      stream from there
#include "CConnectionLimit.h"
#include "CHeapTrim.h"
#include "CHostName.h"
#include "CViewer.h"

#include <QApplication>

#include <cstdio>

namespace {

int usage(const char *pcWhy)
{
    std::fprintf(stderr,
                 "NUVViewer: %s\n"
                 "usage: NUVViewer | NUVViewer --Listen <port> | NUVViewer --newConnect <host>:<port>\n",
                 pcWhy);
    return 2;
}

bool portOf(const QString &strText, quint16 *pnPort)
{
    bool bOk = false;
    const uint nPort = strText.toUInt(&bOk);
    if (!bOk || nPort == 0 || nPort > 65535)
        return false;
    *pnPort = quint16(nPort);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Each presentation decodes full-screen pictures on libvlc's threads:
    // their memory goes back to the system once the presentation ends.
    CHeapTrim::boundLargeBlocks();
    // Qt paints its own windows in software and libvlc draws into them by
    // itself: without this, Qt picks the windows' visual through GLX, which
    // loads the software OpenGL driver (tens of MB) for nothing.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    CConnectionLimit::raiseDescriptorLimit();
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    const QStringList lstArgs = app.arguments().mid(1);
    CViewer oViewer;
    if (lstArgs.isEmpty()) {
        if (!oViewer.start(9990, 9991))
            return 1;
        return app.exec();
    }
    if (lstArgs.size() != 2)
        return usage("expects no argument or one option with its value");
    quint16 nPort = 0;
    if (lstArgs.at(0) == QLatin1String("--Listen")) {
        if (!portOf(lstArgs.at(1), &nPort))
            return usage("--Listen needs a port number");
        if (!oViewer.start(nPort, 0))
            return 1;
        return app.exec();
    }
    if (lstArgs.at(0) == QLatin1String("--newConnect")) {
        const QString strTarget = lstArgs.at(1);
        const int nColon = strTarget.lastIndexOf(QLatin1Char(':'));
        if (nColon <= 0 || !portOf(strTarget.mid(nColon + 1), &nPort)
            || !CHostName::isAddressOrName(strTarget.left(nColon)))
            return usage("--newConnect needs <host>:<port> with an IP address or host name");
        oViewer.connectOut(strTarget.left(nColon), nPort);
        return app.exec();
    }
    return usage("unknown option");
}
