/*
 * Steers media that the room display program plays and keeps the list of files the panel offers. A
 * transport call changes the shared play state at once and then sends a Play record through the
 * master, without waiting for an answer. Answers arrive later as status texts in
 * SlotReadMediaProgress, which corrects the state and updates the panel. Library changes go to the
 * path list, the store's table, the panel and, if there is one, the feeder's own list of allowed
 * files.
 */
#include "CMedia.h"

#include "CMFileSenderSocket.h"
#include "CMainWindow.h"
#include "CMultimediaWindow.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CPlayRecord.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocale>
#include <QTimer>

quint8 CMedia::sButtonHandleMedia = 0;

namespace {

// One clock for the Next/Previous throttle of every CMedia object.
qint64 monotonicMs()
{
    static QElapsedTimer s_oClock;
    if (!s_oClock.isValid())
        s_oClock.start();
    return s_oClock.elapsed();
}

// Tested in this order; a suffix is accepted when it contains any of them.
const char *const kFormats[] = {"MKV", "WMV", "MPEG", "AVI", "MPG", "MOV", "VOB", "DIVX",
                                "MP4", "FLV", "RMV",  "RM",   "WMA", "M4V", "RMVB"};

const char kRefused[] = "%+<'?|*/\"`#";

} // namespace

// The base gets a null parent whatever is passed, so the owner must delete the object. The
// QPointer to the window turns null when the window is destroyed, which the null tests below rely
// on; the master is a plain pointer and must outlive this object.
CMedia::CMedia(CNUVMaster *pMaster, CMultimediaWindow *pWindow, QObject *pParent)
    : QObject(nullptr)
    , mpMaster(pMaster)
    , mpMediaWindow(pWindow)
{
    Q_UNUSED(pParent)
}

CMedia::~CMedia()
{
    if (mpFileSender) {
        emit StopDataTransfer(1);
        delete mpFileSender;
        mpFileSender = nullptr;
    }
}

// Replaces only the two low bits and keeps the six above them: 0x06 with state 1 becomes 0x05.
void CMedia::SetPlayState(int nState)
{
    sButtonHandleMedia = quint8((sButtonHandleMedia & ~0x03) | (nState & 0x03));
}

CSqlite *CMedia::store() const
{
    return mpMaster ? mpMaster->mpSqlite : nullptr;
}

// ------------------------------------------------------------ Play records

QString CMedia::MediaAddress(const QString &strOwnAddress, const QString &strPath)
{
    // Inside this class knRelayPort is 9954, not the 9955 that the feeder class defines under the
    // same name.
    return QStringLiteral("ftp://") + strOwnAddress + QLatin1Char(':') + QString::number(knRelayPort)
        + QLatin1Char('/') + strPath;
}

QByteArray CMedia::PlayRecord(int nOperation, const QString &strUserHandle, const QStringList &lstFiles) const
{
    const CNUVData *pData = mpMaster ? mpMaster->mpData.data() : nullptr;
    const QString strOsType = pData ? pData->mstrLanguage : QString();
    const QString strUser = pData ? pData->mstrUserName : QString();
    const QString strOwn = pData ? pData->mstrOwnAddress : QString();

    // A play names each file (a line feed after each when there are
    // several); any other operation carries one empty File.
    QStringList lstAddresses;
    if (nOperation == eOPMacSPlay) {
        for (const QString &strPath : lstFiles) {
            QString strAddress = MediaAddress(strOwn, strPath);
            if (lstFiles.size() > 1)
                strAddress += QLatin1Char('\n');
            lstAddresses << strAddress;
        }
    } else {
        lstAddresses << QString();
    }
    return CPlayRecord(strOsType, nOperation, strUserHandle, strUser, strOwn, lstAddresses).bytes();
}

// Every transport call sends through here. Callers set the play state first, so without a master
// the state changes although no record leaves.
void CMedia::sendOperation(int nOperation, const QString &strUserHandle, const QStringList &lstFiles)
{
    if (!mpMaster)
        return;
    // SendCommand drops the record when the display link cannot be made;
    // the play state has been changed already and the next status texts
    // bring it back in line.
    mpMaster->SendCommand(PlayRecord(nOperation, strUserHandle, lstFiles));
}

// ------------------------------------------------------------ transport

void CMedia::PlayMedia()
{
    // The play command belongs to CMediaLibrary.
}

// Pause, resume and stop act only while something plays or is paused.
void CMedia::changePlayState(int nNewState, int nOperation)
{
    const int nState = PlayState();
    if (nState != 1 && nState != 2)
        return;
    SetPlayState(nNewState);
    sendOperation(nOperation);
}

void CMedia::PauseMedia() { changePlayState(2, eOPFpPause); }
void CMedia::PausethenPlay() { changePlayState(1, eOPFpPausePlay); }
void CMedia::StopMedia() { changePlayState(0, eOPFStop); }

// Next and Previous share one limit: Previous 500 ms after Next is refused, and so is one at
// exactly 2000 ms. A refused press leaves the noted time alone, so repeated pressing does not
// prolong the wait.
bool CMedia::navigationAllowed()
{
    const qint64 nNow = monotonicMs();
    // The first one after start counts as long ago.
    const qint64 nSince = mnLastNavTime < 0 ? 20000 : nNow - mnLastNavTime;
    if (nSince <= knNavThrottleMs)
        return false;
    mnLastNavTime = nNow;
    return true;
}

// The state is tested before navigationAllowed, because a success there starts a new waiting time;
// in the other order a press with nothing playing would use it up. Skipping from pause also sets
// the state to playing.
void CMedia::NextMedia()
{
    const int nState = PlayState();
    if ((nState != 1 && nState != 2) || !navigationAllowed())
        return;
    SetPlayState(1);
    sendOperation(eOPNext);
}

void CMedia::PrevMedia()
{
    const int nState = PlayState();
    if ((nState != 1 && nState != 2) || !navigationAllowed())
        return;
    SetPlayState(1);
    sendOperation(eOPPrev);
}

// From pause this sends two records in order, resume (9) and then forward (20). No waiting time
// applies, unlike in NextMedia.
void CMedia::ForwardMedia()
{
    const int nState = PlayState();
    if (nState == 0)
        return;
    if (nState == 2)
        PausethenPlay();
    SetPlayState(1);
    sendOperation(eOPForward);
}

void CMedia::RewindMedia()
{
    const int nState = PlayState();
    if (nState == 0)
        return;
    if (nState == 2)
        PausethenPlay();
    SetPlayState(1);
    sendOperation(eOPRewind);
}

// The user handle field, "1" by default, carries the position here: 42 is sent as operation 22
// with handle "42". The current state is not tested.
void CMedia::SliderValueChange(int nPosition)
{
    SetPlayState(1);
    sendOperation(eOPSetPosition, QString::number(nPosition));
}

// PlayMedia is virtual: a CMediaLibrary sends the selection, a plain CMedia does nothing. Any
// state but 0, playing included, sends the resume operation.
void CMedia::HandleMedia()
{
    const int nState = PlayState();
    CNUVFunc::WriteLog(QStringLiteral("CMHM"), QString::number(nState));
    if (nState == 0)
        PlayMedia();
    else
        PausethenPlay();
}

// ------------------------------------------------------------ status texts

// "-4": the display program refused the play, its media list is active.
void CMedia::statusRefused()
{
    CNUVFunc::WriteLog(QStringLiteral("CMSRMP"), QStringLiteral("-4"));
    // PlayMedia set the state to 1 before the answer came, so a refusal has to take it back.
    SetPlayState(0);
    if (mpMaster)
        mpMaster->mpData->mbMediaPlaying = false;
    if (mpMediaWindow) {
        mpMediaWindow->SetSelectionMode(false);
        mpMediaWindow->DsbEnbPlayPannel(false);
    }
}

// "-1": the player stopped, ended or failed.
void CMedia::statusStopped(const QString &strText)
{
    SetPlayState(0);
    if (mpMediaWindow)
        mpMediaWindow->SetValueOfMediaProgress(QStringLiteral("0"));
    CNUVFunc::WriteLog(QStringLiteral("CMSRMP"), QStringLiteral("-1"));
    if (mpMediaWindow) {
        mpMediaWindow->SetMediaName(QString());
        mpMediaWindow->SetSelectionMode(false);
    }
    if (mpMaster)
        mpMaster->mpData->mbMediaPlaying = false;
    if (!mpMediaWindow)
        return;
    // The stop was followed by a presentation stream, so the panel is switched off and the delayed
    // check below is not started.
    if (strText.contains(QLatin1String("-3|rtsp://"))) {
        mpMediaWindow->DsbEnbPlayPannel(false);
        return;
    }
    // The delayed check is tied to the window and is dropped if the window is destroyed within the
    // two seconds.
    mpMediaWindow->DsbEnbPlayPannel(true);
    // The next item of a list starts right after the stop of the one
    // before: when progress arrives meanwhile, the media still plays.
    QTimer::singleShot(2000, mpMediaWindow.data(), &CMultimediaWindow::onSlotMediaIsPlaying);
}

// "-3": the player is busy, or an item (file or stream) starts playing.
void CMedia::statusPlaying(const QString &strText)
{
    CNUVFunc::WriteLog(QStringLiteral("CMSRMP"), QStringLiteral("-3"));
    if (mpMediaWindow)
        mpMediaWindow->SetValueOfMediaProgress(QStringLiteral("0"));
    const QString strName = strText.mid(3).trimmed();
    if (strText.contains(QLatin1String("rtsp://"))) {
        // A presentation stream, not media of ours.
        SetPlayState(0);
        if (mpMediaWindow) {
            mpMediaWindow->SetValueOfMediaProgress(QStringLiteral("0"));
            mpMediaWindow->SetMediaName(QString());
            mpMediaWindow->DsbEnbPlayPannel(false);
            mpMediaWindow->SetSelectionMode(false);
        }
    } else {
        if (mpMediaWindow)
            mpMediaWindow->SetMediaName(strName);
        if (mpMaster)
            mpMaster->mpData->mbMediaPlaying = true;
    }
    // A file start does not raise the state to 1 by itself. State 0 here means a stream, or a file
    // that this client does not count as its own play, and the panel is switched off for both.
    if (PlayState() == 0 && mpMediaWindow)
        mpMediaWindow->DsbEnbPlayPannel(false);
}

// Sorts the text by its first two characters. A play position has no mark of its own, so it is
// what remains after the status codes.
void CMedia::SlotReadMediaProgress(QString strStatus)
{
    const QStringRef strHead = strStatus.leftRef(2);
    if (strHead == QLatin1String("-4")) {
        statusRefused();
        return;
    }
    if (strHead == QLatin1String("-2")) {
        CNUVFunc::WriteLog(QStringLiteral("CMSRMP"), QStringLiteral("-2"));
        return;
    }
    if (strHead == QLatin1String("-1")) {
        // With "-1-3|" and a file address, cutting two characters leaves a text that starts with
        // "-3". The second pass then goes to statusPlaying, and the state is not reset to 0
        // between two items of a list.
        if (strStatus.contains(QLatin1String("-3|")) && !strStatus.contains(QLatin1String("-3|rtsp://"))) {
            // A stop followed at once by the next item of the list.
            SlotReadMediaProgress(strStatus.mid(2));
            CNUVFunc::WriteLog(QStringLiteral("CMSRMP"), QStringLiteral("-3RET"));
            return;
        }
        statusStopped(strStatus);
        return;
    }
    if (strHead == QLatin1String("-3")) {
        statusPlaying(strStatus);
        return;
    }
    // A play position, possibly with a status text in the same read.
    QString strProgress = strStatus;
    // A read of "57-1" is handled as a stop and the progress becomes "0"; otherwise the old
    // position 57 would overwrite the reset.
    if (strStatus.contains(QLatin1String("-1"))) {
        statusStopped(QStringLiteral("-1"));
        strProgress = QStringLiteral("0");
    } else if (strStatus.contains(QLatin1String("-4"))) {
        statusRefused();
    }
    if (mpMediaWindow)
        mpMediaWindow->SetValueOfMediaProgress(strProgress.left(8));
}

// ------------------------------------------------------------ relay feeder hooks

void CMedia::CreateSocketThread()
{
    if (mpFileSender || !mpMaster)
        return;
    mpFileSender = new CMFileSenderSocket(mpMaster->mpMainWindow, nullptr);
    // The address and the allowed files are set before connecting, so both are in place when the
    // first request arrives.
    mpFileSender->LocationToConnect(mpMaster->mpData->mstrUnitAddress);
    mpFileSender->SetAllowedFiles(mlstMediaLibrary);
    mpFileSender->SlotConnectToSocket();
    // With a direct connection the feeder's slot has returned when the emit returns. The
    // destructor deletes the feeder right after its emit and depends on that.
    connect(this, &CMedia::StopDataTransfer, mpFileSender, &CMFileSenderSocket::SlotDisconnectFromSocket,
            Qt::DirectConnection);
}

void CMedia::StopDataOnFileChange()
{
    emit StopDataTransfer(0);
}

// Mode 1 gives the feeder up: the pointer is cleared at once, so CreateSocketThread can make a new
// one, while the event loop deletes the old object. Any other mode keeps the feeder and signals
// mode 0.
void CMedia::DestroySocketThread(int nMode)
{
    if (!mpFileSender)
        return;
    if (nMode == 1) {
        emit StopDataTransfer(1);
        mpFileSender->deleteLater();
        mpFileSender = nullptr;
        return;
    }
    emit StopDataTransfer(0);
}

// ------------------------------------------------------------ library store

bool CMedia::IsSupportedFormat(const QString &strSuffix)
{
    // The test is containment, not equality: "mp4v" becomes "MP4V", holds "MP4" and is accepted. A
    // file without a suffix matches nothing and is refused.
    const QString strUpper = strSuffix.trimmed().toUpper();
    for (const char *pszFormat : kFormats)
        if (strUpper.contains(QLatin1String(pszFormat), Qt::CaseInsensitive))
            return true;
    return false;
}

bool CMedia::HasRefusedCharacter(const QString &strName)
{
    for (const char *p = kRefused; *p; ++p)
        if (strName.contains(QLatin1Char(*p)))
            return true;
    return false;
}

// Problems are gathered in flags while the loop runs, so each kind of message appears once per
// call, however many files caused it.
void CMedia::SetMediaData(const QStringList &lstPaths)
{
    QStringList lstToWrite;
    bool bFormat = false;
    bool bZero = false;
    bool bRefused = false;
    for (const QString &strPath : lstPaths) {
        const QFileInfo oInfo(strPath);
        if (!IsSupportedFormat(oInfo.suffix())) {
            bFormat = true;
            continue;
        }
        if (HasRefusedCharacter(oInfo.fileName()))
            bRefused = true;
        // A missing file, a folder or a file that cannot be read has nothing
        // to play: it counts as empty.
        const qint64 nSize = (oInfo.isFile() && oInfo.isReadable()) ? oInfo.size() : 0;
        if (nSize == 0)
            bZero = true;
        // The absolute path is the key in both the list and the table, so a file given by a
        // relative path is still recognised.
        const QString strAbsolute = oInfo.absoluteFilePath();
        const bool bAdmit = nSize != 0 && !bRefused;
        if (bAdmit && !mlstMediaLibrary.contains(strAbsolute))
            mlstMediaLibrary.append(strAbsolute);
        // The table is asked separately because it can hold paths the list lacks, such as files
        // that were gone when ReadMediaTable ran. The path is bound as a value, so a quote in a
        // folder name does not break the statement.
        if (bAdmit) {
            QVector<CSqlite::StructMediaInformationTable> vecRows;
            if (CSqlite *pStore = store())
                pStore->SelectStatementMediaInformation(&vecRows, QStringLiteral("where MediaLocation = ?"),
                                                        QVariantList{strAbsolute});
            if (vecRows.isEmpty() && !lstToWrite.contains(strAbsolute))
                lstToWrite.append(strAbsolute);
        }
    }

    CMainWindow *pWindow = mpMaster ? mpMaster->mpMainWindow : nullptr;
    if (pWindow) {
        if (bFormat)
            pWindow->ShowErrorWindow(tr("This file format is not supported by media player."), 3);
        if (bZero)
            pWindow->ShowErrorWindow(tr("Files with zero size not added in media list."), 3);
        if (bRefused)
            pWindow->ShowErrorWindow(tr("Special charatcers are not allowed in media name."), 3);
    }
    // The feeder serves from its own list and would refuse the new files if it were not told.
    if (mpFileSender)
        mpFileSender->SetAllowedFiles(mlstMediaLibrary);
    if (!mlstMediaLibrary.isEmpty()) {
        WriteMediaTableNew(lstToWrite);
        if (mpMediaWindow)
            mpMediaWindow->FillMediaLibrary(mlstMediaLibrary);
    }
}

// Inserts without looking for an existing row; SetMediaData has already left out stored paths. A
// failed insert is logged and the loop goes on, so that file stays in the list without a row. The
// members keep the last file's values afterwards.
void CMedia::WriteMediaTableNew(const QStringList &lstPaths)
{
    CSqlite *pStore = store();
    if (!pStore)
        return;
    for (const QString &strPath : lstPaths) {
        const QFileInfo oInfo(strPath);
        mstrFileName = oInfo.fileName();
        mnFileSize = oInfo.size();
        mstrFileSize = FormateFilesize(mnFileSize);
        mstrFileSuffix = oInfo.suffix();
        mstrFileType = mstrFileSuffix.toUpper();
        mstrFileLocation = oInfo.absoluteFilePath();
        CSqlite::StructMediaInformationTable oRow;
        oRow.MediaName = mstrFileName;
        oRow.MediaType = mstrFileType;
        oRow.MediaSize = mstrFileSize;
        oRow.MediaLocation = mstrFileLocation;
        if (!pStore->InsertMediaInformation(&oRow))
            CNUVFunc::WriteLog(QStringLiteral("CMWMTN"), QStringLiteral("NOINS"));
    }
}

void CMedia::ReadMediaTable()
{
    mlstMediaLibrary.clear();
    mvecMediaTable.clear();
    if (CSqlite *pStore = store())
        pStore->SelectStatementMediaInformation(&mvecMediaTable);
    // Rows of files that are gone stay in the table; they are only not shown.
    for (const CSqlite::StructMediaInformationTable &oRow : qAsConst(mvecMediaTable))
        if (QFileInfo::exists(oRow.MediaLocation))
            mlstMediaLibrary.append(oRow.MediaLocation);
}

// Removes the entries, not the files on disk. Each path must be spelled as in the library, in
// absolute form, or nothing matches it.
void CMedia::DeleteMedia(const QStringList &lstPaths)
{
    CSqlite *pStore = store();
    for (const QString &strPath : lstPaths) {
        mlstMediaLibrary.removeOne(strPath);
        if (pStore)
            pStore->DeleteMediaInformation(QStringLiteral("where MediaLocation = ?"), QVariantList{strPath});
    }
    if (mpFileSender)
        mpFileSender->SetAllowedFiles(mlstMediaLibrary);
    if (mpMediaWindow)
        mpMediaWindow->FillMediaLibrary(mlstMediaLibrary);
}

// Tries the largest unit first and cuts the remainder: 1536 reaches the KB step, and 1536 shifted
// right by 10 gives "1 KB". Values below 1024 are shown in bytes.
QString CMedia::FormateFilesize(qint64 nBytes)
{
    static const struct { int nShift; const char *pszUnit; } kUnits[] = {
        {40, " TB"}, {30, " GB"}, {20, " MB"}, {10, " KB"}};
    const QLocale oLocale;
    for (const auto &oUnit : kUnits)
        if (nBytes >= (qint64(1) << oUnit.nShift))
            return oLocale.toString(nBytes >> oUnit.nShift) + QLatin1String(oUnit.pszUnit);
    return oLocale.toString(nBytes) + QLatin1String(" bytes");
}

// For "1,023 KB" the comma is removed, the part before the space gives 1023, and KB makes it
// 1047552. The remainder cut by FormateFilesize cannot be recovered. A text with none of the four
// units gives 0.
qint64 CMedia::ConvertFilesizeToBytes(const QString &strText)
{
    QString strNumber = strText;
    const int nComma = strNumber.indexOf(QLatin1Char(','));
    if (nComma >= 0)
        strNumber.remove(nComma, 1);
    const double dValue = strNumber.split(QLatin1Char(' ')).value(0).toDouble();
    static const struct { const char *pszUnit; int nShift; } kUnits[] = {
        {"KB", 10}, {"MB", 20}, {"GB", 30}, {"TB", 40}};
    for (const auto &oUnit : kUnits)
        if (strText.contains(QLatin1String(oUnit.pszUnit)))
            return qint64(dValue * double(qint64(1) << oUnit.nShift));
    return 0;
}

// ------------------------------------------------------------ CMediaLibrary

CMediaLibrary::CMediaLibrary(CNUVMaster *pMaster, CMultimediaWindow *pWindow)
    : CMedia(pMaster, pWindow, nullptr)
    , mpLibraryMaster(pMaster)
    , mpLibraryWindow(pWindow)
{
    mpFileSender = nullptr;
}

// Does not test the current state, so a new selection can be sent while something plays or is
// paused.
void CMediaLibrary::PlayMedia()
{
    const QStringList lstFiles = mpMediaWindow ? mpMediaWindow->SelectedMedia() : QStringList();
    CNUVFunc::WriteLog(QStringLiteral("CMPM"), QString::number(lstFiles.size()));
    // Sent also for an empty selection: the display program answers it.
    SetPlayState(1);
    sendOperation(eOPMacSPlay, QStringLiteral("1"), lstFiles);
    CNUVFunc::WriteLog(QStringLiteral("CMPME"), QStringLiteral("MPLY"));
}
