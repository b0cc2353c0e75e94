// Not a test: the program behind bench/pair_download.sh. One pair file
// download of the room unit's client (CPairHttpDownload, as the pair
// transfer window runs it) from the given URL into the given folder; prints
// the seconds it took and the bytes stored.

#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CPairFTWindow.h"
#include "TrackingSession.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication oApp(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_pair_download URL FOLDER\n");
        return 2;
    }
    const QString strUrl = QString::fromLocal8Bit(argv[1]);
    const QString strFolder = QString::fromLocal8Bit(argv[2]);
    CMainWindow *pWindow = TrackingSession::createWindow(true);
    CNUVMaster *pMaster = pWindow->Master();
    // A unit without its trace log switched on, as it runs by default.
    CNUVMaster::sbDisplayLog = false;
    pMaster->mpData->mstrUnitAddress = QUrl(strUrl).host();
    CPairHttpDownload oDownload(pMaster);
    oDownload.FileUrlToDownloadRecived(strUrl);
    QEventLoop oLoop;
    QObject::connect(&oDownload, &CPairHttpDownload::finished, &oLoop, &QEventLoop::quit);
    QElapsedTimer oClock;
    oClock.start();
    oDownload.onFileAccept(strFolder + QLatin1Char('/') + oDownload.FileInfo()->GetFileName());
    // A refused address or name ends the download inside the call.
    if (oDownload.Running())
        oLoop.exec();
    const double fSeconds = oClock.nsecsElapsed() / 1e9;
    if (!oDownload.Succeeded()) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(oDownload.Error()));
        return 1;
    }
    std::printf("%.3f %lld\n", fSeconds, QFileInfo(oDownload.FileInfo()->GetFilePath()).size());
    delete pWindow;
    return 0;
}
