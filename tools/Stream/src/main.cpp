// Stream: the client's file relay. Serves one folder, or the files of the
// room unit's media library, read-only over FTP so that the room display
// program can play the client's media files from "ftp://" addresses.
//
//   Stream -p <port> [<user>] <folder>
//   Stream -p <port> [<user>] --library <client store file>
//
// The user is accepted for the client's command line and not needed: the
// display program logs in anonymously. The whole file system ("/") is never
// served; a participant's client passes its media folder, the room unit's
// own client its store, whose media table names the files it may play.
// [media] relay_max_queued_bytes of unit.ini bounds the replies one session
// may leave unread (256 KiB).
#include "CConnectionLimit.h"
#include "CFtpRoot.h"
#include "CFtpServer.h"
#include "CFtpSession.h"
#include "CUnitConfig.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QStringList>
#include <cstdio>

static int usage(const char *pText)
{
    std::fprintf(stderr, "Stream: %s\nusage: Stream -p <port> [<user>] <folder>\n", pText);
    return 2;
}

int main(int argc, char *argv[])
{
    CConnectionLimit::raiseDescriptorLimit();
    QCoreApplication app(argc, argv);
    QStringList lstArgs = app.arguments().mid(1);
    quint16 nPort = 9954;
    QStringList lstRest;
    QString strLibrary;
    for (int i = 0; i < lstArgs.size(); ++i) {
        if (lstArgs.at(i) == QLatin1String("--library")) {
            if (i + 1 >= lstArgs.size())
                return usage("--library needs the client store file");
            strLibrary = lstArgs.at(++i);
        } else if (lstArgs.at(i) == QLatin1String("-p")) {
            if (i + 1 >= lstArgs.size())
                return usage("-p needs a port");
            bool bOk = false;
            const uint n = lstArgs.at(++i).toUInt(&bOk);
            if (!bOk || n == 0 || n > 65535)
                return usage("the port must be a number from 1 to 65535");
            nPort = quint16(n);
        } else {
            lstRest.append(lstArgs.at(i));
        }
    }
    CFtpRoot oRoot(QString{});
    if (!strLibrary.isEmpty()) {
        if (lstRest.size() > 1)
            return usage("give either a folder or --library");
        oRoot = CFtpRoot::library(strLibrary);
        if (!oRoot.isValid())
            return usage(qPrintable(QStringLiteral("%1 is not a file").arg(strLibrary)));
    } else {
        if (lstRest.isEmpty() || lstRest.size() > 2)
            return usage("give the folder to serve");
        const QString strFolder = lstRest.last();
        oRoot = CFtpRoot(strFolder);
        if (!oRoot.isValid())
            return usage(qPrintable(QStringLiteral("%1 is not a folder").arg(strFolder)));
        if (oRoot.root() == QLatin1String("/"))
            return usage("refusing to serve the whole file system; give the media folder");
    }

    const int nMaxQueued = CUnitConfig::intValue(QStringLiteral("media/relay_max_queued_bytes"),
                                                 CFtpSession::DefaultMaxQueuedBytes);
    CFtpServer oServer(oRoot, nMaxQueued > 0 ? nMaxQueued : CFtpSession::DefaultMaxQueuedBytes);
    if (!oServer.listen(QHostAddress::Any, nPort)) {
        std::fprintf(stderr, "Stream: cannot listen on port %u: %s\n", unsigned(nPort),
                     qPrintable(oServer.errorString()));
        return 1;
    }
    std::fprintf(stdout, "Stream: serving %s read-only on port %u\n",
                 qPrintable(oRoot.isLibrary() ? QStringLiteral("the media library of ") + strLibrary : oRoot.root()),
                 unsigned(nPort));
    std::fflush(stdout);
    return app.exec();
}
