// The client's file relay: the outside program Stream serves the user's
// media files read-only on port 9954, from which the room display program
// fetches every file a Play record names ("ftp://<own address>:9954/<path>").
//
// The room unit's own media panel plays through the same relay, but the
// unit's home holds its settings and secrets: there the relay serves the
// files of the media library alone (the client store's media table), never
// a folder.
#include "CNUVMaster.h"

#include "CNUVFunc.h"
#include "CUnitConfig.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>

void CNUVMaster::StartStreamServer()
{
    if (mpStreamProcess && mpStreamProcess->state() != QProcess::NotRunning)
        return;
    const QString strProgram = CUnitConfig::programPath(QStringLiteral("Stream"), mstrAppPath + QStringLiteral("/Stream"));
    // The relay never serves the whole file system: only the folder that
    // holds the user's media (the home folder unless the installation
    // names another one), so a media file outside it cannot be played.
    QStringList lstArgs{QStringLiteral("-p"), QStringLiteral("9954")};
    const QString strUser = QProcessEnvironment::systemEnvironment().value(QStringLiteral("USER"));
    if (!strUser.isEmpty())
        lstArgs << strUser;
    if (mbGateway)
        lstArgs << QStringLiteral("--library") << mstrDataPath + QStringLiteral("/NUVNew.db");
    else
        lstArgs << CUnitConfig::stringValue(QStringLiteral("media/relay_folder"), QDir::homePath());
    mpStreamProcess = new QProcess(this);
    mpStreamProcess->setWorkingDirectory(mstrAppPath);
    mpStreamProcess->setProcessChannelMode(QProcess::ForwardedChannels);
    mpStreamProcess->start(strProgram, lstArgs);
    if (!mpStreamProcess->waitForStarted(3000))
        CNUVFunc::WriteLog(QStringLiteral("CWMSSS"), QStringLiteral("NOSTART"));
}
