#include "CFileTrasfer.h"

#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CUnitConfig.h"
#include "CFileTransferWindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <QXmppTransferManager.h>
#include <QXmppUtils.h>

namespace {

const char *const kObjectName = "CFileTrasfer";
const char *const kPanelName = "FileTransfer_Window";
const int knShownChars = 128;
const int knCollapsedHeight = 86;
const int knStripWidth = 20;

QString tr(const char *pszText)
{
    return QCoreApplication::translate("CFileTrasfer", pszText);
}

enum class Mode { Normal, OpenOnly, OpenAll, PairOpenOnly, PairOpenAll, PairSelected };

Mode modeOf(const QString &strDescription)
{
    if (strDescription == QLatin1String("openOnly"))
        return Mode::OpenOnly;
    if (strDescription == QLatin1String("openAll"))
        return Mode::OpenAll;
    if (strDescription == QLatin1String("PairOpenOnly"))
        return Mode::PairOpenOnly;
    if (strDescription == QLatin1String("PairOpenAll"))
        return Mode::PairOpenAll;
    // "PairOpenSelectedAll" contains "PairOpenSelected".
    if (strDescription.contains(QLatin1String("PairOpenSelected")))
        return Mode::PairSelected;
    return Mode::Normal;
}

bool isPairMode(Mode eMode)
{
    return eMode == Mode::PairOpenOnly || eMode == Mode::PairOpenAll || eMode == Mode::PairSelected;
}

// Suffixes the unit's web server or desktop would run rather than serve.
const char *const kRunnableSuffixes[] = {"php", "phtml", "phar", "cgi", "sh", "desktop", "exe", "bat"};

QString withSlash(const QString &strFolder)
{
    return strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/');
}

} // namespace

CFileTrasfer::CFileTrasfer(QXmppTransferManager *pManager, CNUVMaster *pMaster, QObject *pParent)
    : QObject(pParent)
    , mpMaster(pMaster)
    , mpManager(pManager)
{
    setObjectName(QLatin1String(kObjectName));
    if (pManager) {
        connect(pManager, &QXmppTransferManager::fileReceived, this, &CFileTrasfer::onSlotFileReceived,
                Qt::UniqueConnection);
        connect(pManager, &QXmppTransferManager::jobFinished, this, &CFileTrasfer::onSlotJobFinished,
                Qt::UniqueConnection);
        connect(pManager, &QXmppTransferManager::jobStarted, this, &CFileTrasfer::onSlotJobStarted,
                Qt::UniqueConnection);
    }
    connectPanel();
}

CFileTrasfer::~CFileTrasfer()
{
    if (mpManager)
        disconnect(mpManager, nullptr, this, nullptr);
}

CFileTrasfer *CFileTrasfer::AttachToSession(CNUVMaster *pMaster)
{
    if (!pMaster)
        return nullptr;
    // The earlier login's object goes first: two objects on one manager
    // would each answer every offer.
    const QList<CFileTrasfer *> lstEarlier = pMaster->findChildren<CFileTrasfer *>(QString(), Qt::FindDirectChildrenOnly);
    for (CFileTrasfer *pEarlier : lstEarlier)
        delete pEarlier;
    QXmppTransferManager *pManager = pMaster->mpLogin ? pMaster->mpLogin->transferManager() : nullptr;
    return new CFileTrasfer(pManager, pMaster, pMaster);
}

CFileTrasfer *CFileTrasfer::OfSession(const CNUVMaster *pMaster)
{
    return pMaster ? pMaster->findChild<CFileTrasfer *>(QLatin1String(kObjectName), Qt::FindDirectChildrenOnly)
                   : nullptr;
}

QString CFileTrasfer::PairFolder()
{
    const QString strFolder = CUnitConfig::stringValue(QStringLiteral("client/pair_folder"),
                                                       QStringLiteral("C:/TessaloMaster/"));
    return withSlash(QDir::current().absoluteFilePath(strFolder));
}

QString CFileTrasfer::StoredName(const QString &strOffered)
{
    QString strName = CNUVFunc::RegularString(strOffered);
    strName = strName.mid(strName.lastIndexOf(QLatin1Char('/')) + 1);
    strName = strName.mid(strName.lastIndexOf(QLatin1Char('\\')) + 1);
    if (strName.isEmpty() || strName == QLatin1String(".") || strName == QLatin1String(".."))
        return QString();
    return strName;
}

QString CFileTrasfer::PairStoredName(const QString &strOffered)
{
    QString strName = StoredName(strOffered);
    strName.replace(QLatin1Char('|'), QLatin1Char('_'));
    return strName;
}

bool CFileTrasfer::IsPairDescription(const QString &strDescription)
{
    return isPairMode(modeOf(strDescription));
}

bool CFileTrasfer::IsRefusedName(const QString &strName)
{
    if (strName.isEmpty() || strName.startsWith(QLatin1Char('.')))
        return true;
    // Every suffix counts, not only the last: a web server that maps
    // suffixes to handlers runs "x.php.txt" as well.
    const QStringList lstParts = strName.split(QLatin1Char('.'));
    for (int i = 1; i < lstParts.size(); ++i)
        for (const char *pszSuffix : kRunnableSuffixes)
            if (lstParts.at(i).compare(QLatin1String(pszSuffix), Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

QString CFileTrasfer::StampedName(const QString &strName, const QTime &oNow, int nSerial)
{
    const QFileInfo oInfo(strName);
    QString strStamped = oInfo.baseName() + oNow.toString(QStringLiteral("hhmmss"));
    if (nSerial > 0)
        strStamped += QLatin1Char('_') + QString::number(nSerial);
    return strStamped + QLatin1Char('.') + oInfo.suffix();
}

QString CFileTrasfer::FreeName(const QStringList &lstFolders, const QString &strName, const QTime &oNow)
{
    auto isFree = [&lstFolders](const QString &strCandidate) {
        for (const QString &strFolder : lstFolders)
            if (QFileInfo::exists(withSlash(strFolder) + strCandidate))
                return false;
        return true;
    };
    if (isFree(strName))
        return strName;
    for (int nSerial = 0;; ++nSerial) {
        const QString strCandidate = StampedName(strName, oNow, nSerial);
        if (isFree(strCandidate))
            return strCandidate;
    }
}

bool CFileTrasfer::InsideFolder(const QString &strFolder, const QString &strPath)
{
    const QString strRoot = QFileInfo(strFolder).canonicalFilePath();
    if (strRoot.isEmpty())
        return false;
    // The file may not exist yet: its folder is resolved, then the name added.
    const QFileInfo oPath(strPath);
    const QString strParent = QFileInfo(oPath.absolutePath()).canonicalFilePath();
    if (strParent.isEmpty() || oPath.fileName().isEmpty() || oPath.fileName() == QLatin1String("..")
        || oPath.fileName() == QLatin1String("."))
        return false;
    return strParent == strRoot || strParent.startsWith(strRoot + QLatin1Char('/'));
}

QString CFileTrasfer::ShownText(const QString &strText)
{
    QString strShown = strText;
    strShown.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return strShown.left(knShownChars);
}

// ------------------------------------------------------------ sending

void CFileTrasfer::FileToSend(const QString &strJid, const QString &strPath, const QString &strDescription)
{
    CMainWindow *pWindow = mpMaster ? mpMaster->mpMainWindow : nullptr;
    const QString strBare = QXmppUtils::jidToBareJid(strJid);
    // The room unit does not offer files to itself: what its own user
    // shares with the paired rooms it stores and announces at once.
    if (mpMaster->mbGateway && IsPairDescription(strDescription)
        && strBare == mpMaster->mpData->GetT7AdminJid()) {
        SharePairFiles({strPath}, strDescription);
        return;
    }
    const auto it = mpMaster->mpData->mmapParticipants.constFind(strBare);
    if (it == mpMaster->mpData->mmapParticipants.constEnd() || it->mstrResource.isEmpty()) {
        // Without a session of the peer there is nobody to take the offer.
        CNUVFunc::WriteLog(QStringLiteral("CFTSTSX"), strBare);
        if (pWindow)
            pWindow->ShowErrorWindow(ShownText(QXmppUtils::jidToUser(strBare)) + tr(" is not in the room; the file was not sent."), 3);
        return;
    }
    if (!QFileInfo(strPath).isFile() || !QFileInfo(strPath).isReadable()) {
        CNUVFunc::WriteLog(QStringLiteral("CFTSTSX"), QStringLiteral("NOFILE"));
        if (pWindow)
            pWindow->ShowErrorWindow(tr("Problem with File Access."), 3);
        return;
    }
    if (pWindow && pWindow->CurrentWindow() != QLatin1String(kPanelName))
        pWindow->OnFileTranferClicked(true);
    const QString strFull = strBare + QLatin1Char('/') + it->mstrResource;
    CNUVFunc::WriteLog(QStringLiteral("CFTSTS"), QStringLiteral("FTS"));
    if (!mpManager)
        return;
    mpManager->setProxy(QStringLiteral("proxy.") + mpMaster->mpData->mstrUnitAddress);
    mpManager->sendFile(strFull, strPath, strDescription);
}

// ------------------------------------------------------------ offers

void CFileTrasfer::decline(QXmppTransferJob *pJob, const QString &strWhy)
{
    CNUVFunc::WriteLog(QStringLiteral("CFTFRSX"), strWhy + QLatin1Char(' ') + QXmppUtils::jidToBareJid(pJob->jid()));
    pJob->abort();
}

bool CFileTrasfer::acceptOnUnit(QXmppTransferJob *pJob)
{
    CNUVData *pData = mpMaster->mpData.data();
    CMainWindow *pWindow = mpMaster->mpMainWindow;
    const QString strBare = QXmppUtils::jidToBareJid(pJob->jid());
    if (!pData->mmapParticipants.contains(strBare)) {
        decline(pJob, QStringLiteral("NOT IN ROOM"));
        return false;
    }
    if (!QFileInfo(pData->mstrSharePath).isDir()) {
        if (pWindow)
            pWindow->ShowErrorWindow(tr("File sharing is not possible as cloud directory does not exists. "), 3);
        // Answered, so that the sender does not wait for ever.
        decline(pJob, QStringLiteral("NO SHARE FOLDER"));
        return false;
    }
    const QString strDescription = pJob->fileInfo().description();
    const Mode eMode = modeOf(strDescription);
    if (eMode == Mode::Normal)
        return true;   // listed in the panel only

    const QString strName = isPairMode(eMode) ? PairStoredName(pJob->fileName()) : StoredName(pJob->fileName());
    if (strName.isEmpty() || IsRefusedName(strName)) {
        decline(pJob, QStringLiteral("NAME"));
        return false;
    }
    const QString strShare = withSlash(pData->mstrSharePath);
    QString strFolder = strShare;
    QStringList lstFolders{strShare};
    if (isPairMode(eMode)) {
        strFolder = withSlash(pData->mstrMasterPath.isEmpty() ? PairFolder() : pData->mstrMasterPath);
        QDir().mkpath(strFolder);
        // A pair file may be copied into the share folder later: its name
        // must be free in both.
        lstFolders.prepend(strFolder);
    }
    if (eMode == Mode::OpenOnly && pWindow)
        pWindow->ShowErrorWindow(tr("File sharing in progress"), 3);
    const QString strStored = FreeName(lstFolders, strName, QTime::currentTime());
    const QString strPath = strFolder + strStored;
    if (!InsideFolder(strFolder, strPath)) {
        decline(pJob, QStringLiteral("OUTSIDE"));
        return false;
    }
    if (eMode == Mode::OpenOnly || eMode == Mode::OpenAll)
        CNUVFunc::WriteLog(QStringLiteral("CFTFRSW"), QStringLiteral("POSFR"));
    else if (eMode == Mode::PairSelected)
        CNUVFunc::WriteLog(QStringLiteral("CFTFRSWPS"), QStringLiteral("POSA"));
    else
        CNUVFunc::WriteLog(QStringLiteral("CFTFRSWP"), QStringLiteral("POO"));
    return AcceptInto(pJob, strPath, true);
}

bool CFileTrasfer::AcceptInto(QXmppTransferJob *pJob, const QString &strPath, bool bNewOnly)
{
    if (!pJob || pJob->direction() != QXmppTransferJob::IncomingDirection
        || pJob->state() != QXmppTransferJob::OfferState)
        return false;
    QFile *pFile = new QFile(strPath, pJob);
    const QIODevice::OpenMode eMode = bNewOnly ? (QIODevice::WriteOnly | QIODevice::NewOnly)
                                               : (QIODevice::WriteOnly | QIODevice::Truncate);
    if (!pFile->open(eMode)) {
        CNUVFunc::WriteLog(QStringLiteral("CFTAIX"), strPath);
        delete pFile;
        pJob->abort();
        return false;
    }
    pJob->setLocalFileUrl(QUrl::fromLocalFile(strPath));
    pJob->accept(pFile);
    return true;
}

void CFileTrasfer::bringPanelForward()
{
    CMainWindow *pWindow = mpMaster->mpMainWindow;
    if (!pWindow)
        return;
    if (pWindow->CurrentWindow() != QLatin1String(kPanelName))
        pWindow->OnFileTranferClicked(true);
    else if (pWindow->height() == knCollapsedHeight)
        pWindow->TopToBottomAnimation();
}

void CFileTrasfer::onSlotFileReceived(QXmppTransferJob *pJob)
{
    if (!pJob)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CFTFRS"), QStringLiteral("OSFR"));
    if (mpMaster->mbGateway) {
        if (!acceptOnUnit(pJob))
            return;
        bringPanelForward();
        emit ClientFileRecived(pJob);
        return;
    }
    bringPanelForward();
    CMainWindow *pWindow = mpMaster->mpMainWindow;
    if (pWindow && (!pWindow->isActiveWindow() || pWindow->width() == knStripWidth))
        pWindow->ShowAlertWithSingleButton(tr("File transfer request is coming. Please accept"), tr("Open"),
                                           QStringLiteral("FTransfer"));
    emit ClientFileRecived(pJob);
}

void CFileTrasfer::onSlotJobStarted(QXmppTransferJob *pJob)
{
    if (pJob)
        emit ClientJobsStarted(pJob);
}

// ------------------------------------------------------------ the end of a job

void CFileTrasfer::finishOnUnit(QXmppTransferJob *pJob)
{
    const QString strDescription = pJob->fileInfo().description();
    const Mode eMode = modeOf(strDescription);
    const QString strLocal = pJob->localFileUrl().toLocalFile();
    const QString strStored = QFileInfo(strLocal).fileName();
    if (eMode == Mode::Normal || strStored.isEmpty())
        return;
    if (eMode == Mode::OpenOnly || eMode == Mode::OpenAll) {
        CNUVFunc::WriteLog(QStringLiteral("CFTSJFSO"), QStringLiteral("OSGFJ"));
        mpMaster->OpenCloudFile(strLocal, strDescription, QXmppUtils::jidToUser(pJob->jid()));
        return;
    }
    announcePairFile(strLocal, strDescription);
}

void CFileTrasfer::announcePairFile(const QString &strLocal, const QString &strDescription)
{
    CNUVData *pData = mpMaster->mpData.data();
    const Mode eMode = modeOf(strDescription);
    const QString strStored = QFileInfo(strLocal).fileName();
    QString strUrl = QStringLiteral("http://") + pData->mstrUnitAddress + QStringLiteral(":9980/") + strStored;
    QString strSubject = strDescription;
    if (eMode == Mode::PairSelected) {
        const QStringList lstParts = strDescription.split(QLatin1Char('|'), Qt::KeepEmptyParts);
        strSubject = lstParts.value(0);
        strUrl += QLatin1Char('|') + lstParts.value(1);
        CNUVFunc::WriteLog(QStringLiteral("CFTSJFSPO"), QStringLiteral("OSJFPOS"));
    } else {
        CNUVFunc::WriteLog(QStringLiteral("CFTSJFSP"), QStringLiteral("OSJFPO"));
    }
    // Only the master account of this unit's own server, as its presence
    // named it, gets the announcement.
    const QString strMaster = pData->GetT7MasterJid();
    bool bMaster = false;
    for (const QString &strName : pData->GetAppMasterList())
        if (strMaster == strName + QLatin1Char('@') + pData->mstrUnitAddress)
            bMaster = true;
    if (bMaster && mpMaster->mpLogin)
        mpMaster->mpLogin->NUVSendMessage(strUrl, strSubject, strMaster);
    else
        CNUVFunc::WriteLog(QStringLiteral("CFTSJFSX"), QStringLiteral("NO MASTER"));

    if (eMode == Mode::PairOpenOnly || eMode == Mode::PairSelected) {
        const QString strTarget = withSlash(pData->mstrSharePath) + strStored;
        CNUVFunc::WriteLog(QStringLiteral("CFILEOGC"), strLocal);
        CNUVFunc::WriteLog(QStringLiteral("CFILCPY"), strTarget);
        // The name was free in both folders at the offer; a file that came
        // in meanwhile is kept.
        if (QFileInfo::exists(strTarget))
            CNUVFunc::WriteLog(QStringLiteral("CFILCPYX"), QStringLiteral("EXISTS"));
        else if (!QFile::copy(strLocal, strTarget))
            CNUVFunc::WriteLog(QStringLiteral("CFILCPYX"), QStringLiteral("FAILED"));
    }
}

int CFileTrasfer::SharePairFiles(const QStringList &lstFiles, const QString &strDescription)
{
    CNUVData *pData = mpMaster->mpData.data();
    CMainWindow *pWindow = mpMaster->mpMainWindow;
    if (!mpMaster->mbGateway || !IsPairDescription(strDescription))
        return 0;
    if (!QFileInfo(pData->mstrSharePath).isDir()) {
        CNUVFunc::WriteLog(QStringLiteral("CFTSPFX"), QStringLiteral("NO SHARE FOLDER"));
        if (pWindow)
            pWindow->ShowErrorWindow(tr("File sharing is not possible as cloud directory does not exists. "), 3);
        return 0;
    }
    const QString strShare = withSlash(pData->mstrSharePath);
    const QString strFolder = withSlash(pData->mstrMasterPath.isEmpty() ? PairFolder() : pData->mstrMasterPath);
    QDir().mkpath(strFolder);
    int nStored = 0;
    QString strProblem;
    for (const QString &strFile : lstFiles) {
        const QFileInfo oSource(strFile);
        if (!oSource.isFile() || !oSource.isReadable()) {
            CNUVFunc::WriteLog(QStringLiteral("CFTSPFX"), QStringLiteral("NOFILE"));
            strProblem = tr("Problem with File Access.");
            continue;
        }
        const QString strName = PairStoredName(oSource.fileName());
        if (strName.isEmpty() || IsRefusedName(strName)) {
            CNUVFunc::WriteLog(QStringLiteral("CFTSPFX"), QStringLiteral("NAME"));
            strProblem = tr("This file can not be shared with the paired rooms.");
            continue;
        }
        // Its name must be free in both folders, as for an arriving file.
        const QString strPath = strFolder + FreeName({strFolder, strShare}, strName, QTime::currentTime());
        if (!InsideFolder(strFolder, strPath) || !QFile::copy(strFile, strPath)) {
            CNUVFunc::WriteLog(QStringLiteral("CFTSPFX"), QStringLiteral("COPY ") + strPath);
            QFile::remove(strPath);
            strProblem = tr("Problem with File Access.");
            continue;
        }
        CNUVFunc::WriteLog(QStringLiteral("CFTSPF"), strPath);
        announcePairFile(strPath, strDescription);
        ++nStored;
    }
    if (pWindow && !strProblem.isEmpty())
        pWindow->ShowErrorWindow(strProblem, 3);
    return nStored;
}

void CFileTrasfer::onSlotJobFinished(QXmppTransferJob *pJob)
{
    if (!pJob)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CFTSJFS"), QStringLiteral("OSJF"));
    const bool bIncoming = pJob->direction() == QXmppTransferJob::IncomingDirection;
    // The job keeps its file open: what it wrote reaches the disk here.
    for (QFile *pFile : pJob->findChildren<QFile *>())
        pFile->close();
    if (pJob->error() != QXmppTransferJob::NoError) {
        // What a failed or aborted transfer wrote is not a file of anyone.
        const QString strLocal = pJob->localFileUrl().toLocalFile();
        if (bIncoming && !strLocal.isEmpty() && QFileInfo(strLocal).isFile()) {
            CNUVFunc::WriteLog(QStringLiteral("CFRFP"), strLocal);
            QFile::remove(strLocal);
        }
    } else if (bIncoming && mpMaster->mbGateway) {
        finishOnUnit(pJob);
    } else if (!bIncoming && pJob->fileInfo().description() == QLatin1String("Normal") && mpMaster->mpMainWindow) {
        // The notice of a file shared with one participant follows the
        // transfer's real end.
        mpMaster->mpMainWindow->ShowErrorWindow(
            QFileInfo(pJob->fileName()).baseName() + tr(" file has been shared with ")
                + ShownText(QXmppUtils::jidToUser(pJob->jid())),
            3);
    }
    emit ClientJobFinished(pJob);
}

// The panel lives as long as the main window; a later login's object is
// connected to it as well.
void CFileTrasfer::connectPanel()
{
    if (!mpMaster || !mpMaster->mpMainWindow)
        return;
    if (auto *pPanel = qobject_cast<CFileTransferWindow *>(mpMaster->mpMainWindow->SidePanel(QLatin1String(kPanelName))))
        pPanel->ConnectTransfer(this);
}
