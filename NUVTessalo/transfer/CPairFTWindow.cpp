/*
 * Fetches files announced by paired units over HTTP and shows each as a row with its progress.
 * FileUrlToDownload makes a download, lets it check the address and then builds the row that
 * starts it: at once on a gateway, after Save elsewhere. The data goes into a temporary file
 * beside its target and gets its real name after the last check. Success and failure both end in
 * the finished signal, and the row tells them apart by asking the download. A row owns its
 * download, and the window closes when its last row is removed.
 */
#include "CPairFTWindow.h"

#include "CFileTransferWindow.h"
#include "CFileTrasfer.h"
#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CPairShareName.h"
#include "CUnitConfig.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryFile>
#include <QUrl>

namespace {

// An address must spell this port out: QUrl reports -1 for a missing port, which does not match.
const int knPairPort = 9980;
// Counts the time without any data moving, not the whole download, so a large file on a slow line
// may take far longer than 30 seconds.
const int knIdleTimeoutMs = 30000;
// What one read takes: small enough to stay in the processor's cache and
// the allocator's reused memory.
const qint64 knChunkBytes = 64 * 1024;
// What the reply holds unread. The network thread hands the data over in
// pieces up to this bound and waits for each to be read: a small bound
// made that hand-over, not the copying, the download's cost (a quarter of
// this took a fifth longer for a large file).
const qint64 knReplyBufferBytes = 1024 * 1024;
const char *const kLabelCss = "color: rgb(158, 158, 158);";
// Used for a row's buttons when there is no main window or its style sheet is empty.
const char *const kFormButtonCss = "color: rgb(255, 255, 255);background-color: rgb(62, 146, 206);";

// Plain text is set because the labels show file names and error texts from elsewhere; by default
// a QLabel would render a text that looks like HTML as markup.
QLabel *rowLabel(QWidget *pParent, const char *pszName, const QRect &oPlace)
{
    QLabel *pLabel = new QLabel(pParent);
    pLabel->setObjectName(QLatin1String(pszName));
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setGeometry(oPlace);
    pLabel->setStyleSheet(QLatin1String(kLabelCss));
    return pLabel;
}

// The announcement names the target gateway after "|"; it is no part of
// the file's address.
QString withoutTarget(const QString &strUrl)
{
    // Cuts at the first bar: "plan.pdf|B" becomes "plan.pdf", and a text without a bar comes back
    // whole.
    const int nBar = strUrl.indexOf(QLatin1Char('|'));
    return nBar < 0 ? strUrl : strUrl.left(nBar);
}

} // namespace

// ------------------------------------------------------------ the download

CPairHttpDownload::CPairHttpDownload(CNUVMaster *pMaster)
    : mpManager(new QNetworkAccessManager(this))
    , mpFileInfo(new CPairFileInfo(this))
    , mpMaster(pMaster)
    , mnMaxBytes(MaxBytes())
{
}

// abort() emits finished at once, so the reply is disconnected first; otherwise onSlotFinished
// would run on an object that is being destroyed.
CPairHttpDownload::~CPairHttpDownload()
{
    if (mpReply) {
        mpReply->disconnect(this);
        mpReply->abort();
    }
    dropTemporary();
}

// The default is 4 GiB, or 4294967296 bytes; the cast to qint64 comes before the shift because the
// result does not fit into 32 bits. The constructor reads the limit once, so a changed setting
// counts for downloads made afterwards.
qint64 CPairHttpDownload::MaxBytes()
{
    return CUnitConfig::value(QStringLiteral("client/pair_download_max_bytes"), qint64(4) << 30).toLongLong();
}

// Each condition must hold, and a missing master refuses everything. It needs the session's unit
// address and location map to be filled in already, as the host is looked up there.
bool CPairHttpDownload::AllowedUrl(const QUrl &oUrl, const CNUVMaster *pMaster)
{
    if (!pMaster || !oUrl.isValid() || oUrl.scheme() != QLatin1String("http") || oUrl.port() != knPairPort
        || !oUrl.userInfo().isEmpty() || oUrl.hasQuery() || oUrl.hasFragment())
        return false;
    // The host is compared as text with this unit's address and the keys of the location map.
    // Another name for the same machine does not match.
    const QString strHost = oUrl.host();
    if (strHost.isEmpty())
        return false;
    // The file server of this unit or of a unit of its pairing group (the
    // master sends the group's list to the units and their participants
    // whenever it changes, before any file of the group).
    if (strHost != pMaster->mpData->mstrUnitAddress && !pMaster->mpData->mmapLocations.contains(strHost))
        return false;
    // One name right below the server's root.
    const QString strPath = oUrl.path(QUrl::FullyDecoded);
    // The path is compared in decoded form so that an encoded slash counts as a slash. "/plan.pdf"
    // passes; "/" is too short, and "/a/plan.pdf" and "/a%2Fplan.pdf" have a second slash.
    return strPath.size() > 1 && strPath.startsWith(QLatin1Char('/')) && strPath.indexOf(QLatin1Char('/'), 1) < 0;
}

// Checks and prepares but starts nothing, and must run before the row is built, which reads the
// name and the error. A refusal is kept in mstrError and not signalled, because no row is
// connected yet; onFileAccept reports it. The name is set even for a refused address so that the
// row can show it.
void CPairHttpDownload::FileUrlToDownloadRecived(const QString &strUrl)
{
    const QUrl oUrl(withoutTarget(strUrl));
    mcRequest.setUrl(oUrl);
    // The share's value in the served name is no part of the file's name.
    const QString strName = PairShareName::withoutValue(QFileInfo(oUrl.path(QUrl::FullyDecoded)).fileName());
    mpFileInfo->SetFileName(strName);
    if (!AllowedUrl(oUrl, mpMaster)) {
        CNUVFunc::WriteLog(QStringLiteral("CPHDX"), QStringLiteral("URL"));
        mstrError = tr("This file is not offered by a paired gateway.");
    } else if (CFileTrasfer::StoredName(strName).isEmpty() || CFileTrasfer::IsRefusedName(CFileTrasfer::StoredName(strName))) {
        CNUVFunc::WriteLog(QStringLiteral("CPHDX"), QStringLiteral("NAME"));
        mstrError = tr("This file can not be stored.");
    }
}

// Starts the download towards strPath. A second call while one runs or after the end does nothing.
// If the address or name was refused earlier, it goes straight to finished and leaves strPath
// unused, which is why the row may pass an empty one.
void CPairHttpDownload::onFileAccept(const QString &strPath)
{
    if (mpReply || mbDone)
        return;
    if (!mstrError.isEmpty()) {
        mbDone = true;
        emit finished();
        return;
    }
    const QFileInfo oTarget(strPath);
    mpFileInfo->SetFilePath(strPath);
    // The temporary lies in the target's own folder, so the final rename stays within one file
    // system and no half-written file shows up under the real name.
    mpFile = new QTemporaryFile(oTarget.absolutePath() + QStringLiteral("/.pair-XXXXXX"), this);
    if (!mpFile->open()) {
        fail(tr("The file could not be written."));
        return;
    }
    CNUVFunc::WriteLog(QStringLiteral("CPairHttpDownload"), QStringLiteral("In Accept"));
    CNUVFunc::WriteLog(QStringLiteral("accept"), mcRequest.url().path());
    mcRequest.setTransferTimeout(knIdleTimeoutMs);
    // A redirect is not followed, since AllowedUrl has checked this one address and no other. The
    // 3xx answer then fails the status check in onSlotFinished.
    mcRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    mpReply = mpManager->get(mcRequest);
    CNUVFunc::WriteLog(QStringLiteral("acceptafterget"), QString());
    mpReply->setReadBufferSize(knReplyBufferBytes);
    connect(mpReply, &QNetworkReply::finished, this, &CPairHttpDownload::onSlotFinished);
    connect(mpReply, &QNetworkReply::readyRead, this, &CPairHttpDownload::onSlotReadyRead);
    connect(mpReply, &QNetworkReply::downloadProgress, this, &CPairHttpDownload::onSlotProgress);
    CNUVFunc::WriteLog(QStringLiteral("acceptend"), QString());
}

// Stops quietly: it emits nothing, so fail() sends the signal itself and a cancelled row is simply
// removed. The member is cleared and the reply disconnected before abort(), which would otherwise
// call back into onSlotFinished. deleteLater is needed because this can run from within one of the
// reply's own signals.
void CPairHttpDownload::onFileAbort()
{
    if (mpReply) {
        QNetworkReply *pReply = mpReply;
        mpReply = nullptr;
        pReply->disconnect(this);
        pReply->abort();
        pReply->deleteLater();
    }
    dropTemporary();
}

// Moves what has arrived into the temporary file. After an abort or a failure one of the two
// pointers is null and a late call ends here.
void CPairHttpDownload::onSlotReadyRead()
{
    if (!mpReply || !mpFile)
        return;
    // Once per reply: a line per arrival would fill the log with a large
    // file.
    if (!mbReadLogged) {
        mbReadLogged = true;
        CNUVFunc::WriteLog(QStringLiteral("onSlotReadyRead"), mcRequest.url().path());
    }
    const int nStatus = mpReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (nStatus < 200 || nStatus > 299) {
        mpReply->readAll();   // an error page is no part of the file
        return;
    }
    // Read through one buffer that stays: a new block per arrival (as
    // readAll gives) is fresh memory the system must map and clear each
    // time, which cost more than the copy itself.
    if (mbaChunk.size() != knChunkBytes)
        mbaChunk.resize(knChunkBytes);
    // Reads until nothing is pending (0) or the reply reports an error (-1), which onSlotFinished
    // deals with. fail() clears both the reply and the file, so each call of it must be followed
    // by a return and not by another round.
    for (;;) {
        const qint64 nRead = mpReply->read(mbaChunk.data(), knChunkBytes);
        if (nRead <= 0)
            return;
        // Checked before writing, so the file does not grow past the limit. With a limit of 100
        // and 60 bytes written, 40 more pass and 41 fail. This also covers replies that do not
        // announce their length.
        if (mnWritten + nRead > mnMaxBytes) {
            fail(tr("The file is larger than this unit takes."));
            return;
        }
        if (mpFile->write(mbaChunk.constData(), nRead) != nRead) {
            fail(tr("The file could not be written."));
            return;
        }
        mnWritten += nRead;
    }
}

void CPairHttpDownload::onSlotProgress(qint64 nReceived, qint64 nTotal)
{
    CNUVFunc::WriteLog(QStringLiteral("onSlotProgress"), QString::number(nReceived));
    // Refuses by the announced length, before the bulk of the data is fetched. Qt gives -1 for an
    // unknown length, which passes here and leaves the matter to the count in onSlotReadyRead.
    if (nTotal > mnMaxBytes) {
        fail(tr("The file is larger than this unit takes."));
        return;
    }
    emit progress(nReceived, nTotal);
}

// Checks in turn the transfer, the status and the length, and names the file after all three. Each
// failure goes through fail(), which also removes the temporary.
void CPairHttpDownload::onSlotFinished()
{
    if (!mpReply)
        return;
    // The member is cleared first so that fail() does not abort a reply that is already over. The
    // local pointer stays usable for status and headers, as deleteLater waits for the event loop.
    QNetworkReply *pReply = mpReply;
    mpReply = nullptr;
    pReply->deleteLater();
    if (pReply->error() != QNetworkReply::NoError) {
        // Covers a refused connection, a timeout and a body cut short of
        // its announced length.
        CNUVFunc::WriteLog(QStringLiteral("CPHDFX"), pReply->errorString());
        fail(tr("The file could not be downloaded: ") + pReply->errorString());
        return;
    }
    onSlotReadyRead();
    if (!mpFile)
        return;
    // A redirect that was not followed is no error to Qt, so the status needs its own check.
    const int nStatus = pReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (nStatus < 200 || nStatus > 299) {
        fail(tr("The file could not be downloaded: ") + QString::number(nStatus));
        return;
    }
    // A reply without this header is taken as it is. With it, the counts must agree: 1000
    // announced and 990 written is a failure.
    const QVariant vLength = pReply->header(QNetworkRequest::ContentLengthHeader);
    if (vLength.isValid() && vLength.toLongLong() != mnWritten) {
        fail(tr("The file arrived incomplete."));
        return;
    }
    // Closing writes out what is still buffered before the file gets its name. A temporary file is
    // created for its owner alone, so the rights for other readers are added here.
    mpFile->close();
    mpFile->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                           | QFileDevice::ReadOther);
    // The name is taken only now; a name taken meanwhile gets a free one.
    const QFileInfo oTarget(mpFileInfo->GetFilePath());
    // An empty path means no name could be had. QFile::rename does not overwrite, so a file that
    // turns up under the chosen name in between makes this fail and stays intact.
    const QString strPath = CFileTransferWindow::SavePathIn(oTarget.absolutePath(), oTarget.fileName());
    if (strPath.isEmpty() || !QFile::rename(mpFile->fileName(), strPath)) {
        fail(tr("The file could not be written."));
        return;
    }
    // From here on the file is kept, so the removal that goes with deleting a temporary file
    // object is switched off first.
    mpFile->setAutoRemove(false);
    delete mpFile;
    mpFile = nullptr;
    // The stored path can differ from the one asked for, and the row opens the file by this one.
    mpFileInfo->SetFilePath(strPath);
    mbDone = true;
    CNUVFunc::WriteLog(QStringLiteral("CPHDF"), strPath);
    emit finished();
}

void CPairHttpDownload::dropTemporary()
{
    delete mpFile;   // removes what was written
    mpFile = nullptr;
}

// The first failure counts; later ones return at the top. Error text and done flag are set before
// the signal, because the row's slot runs inside the emit and reads them. The emit comes last, as
// the row may be on its way out afterwards.
void CPairHttpDownload::fail(const QString &strWhy)
{
    if (mbDone)
        return;
    onFileAbort();
    mstrError = strWhy;
    mbDone = true;
    CNUVFunc::WriteLog(QStringLiteral("CPHDX"), strWhy);
    // Nobody at the sending unit hears of it: the unit's output says it.
    qWarning("Tessalo: pair file %s not stored: %s", qPrintable(mcRequest.url().toString()), qPrintable(strWhy));
    emit finished();
}

// ------------------------------------------------------------ one row

CPairFTProgWindow::CPairFTProgWindow(CPairHttpDownload *pDownload, CPairFTWindow *pWindow, QWidget *pParent)
    : QWidget(nullptr)
    , mpDownload(pDownload)
    , mpWindow(pWindow)
{
    setObjectName(QStringLiteral("CFTProgressWindow"));
    resize(530, 110);
    mcpProgressbar = new QProgressBar(this);
    mcpProgressbar->setObjectName(QStringLiteral("mcpProgressbar"));
    mcpProgressbar->setGeometry(10, 60, 400, 16);
    mcpProgressbar->setValue(0);
    QFrame *pLine = new QFrame(this);
    pLine->setObjectName(QStringLiteral("mcplineSeprator"));
    pLine->setFrameShape(QFrame::HLine);
    pLine->setGeometry(0, 105, 530, 3);
    mcplblFrom = rowLabel(this, "mcplblFrom", QRect(10, 5, 250, 16));
    mcplblFileName = rowLabel(this, "mcplblFileName", QRect(10, 22, 510, 16));
    mcplblCurrentSize = rowLabel(this, "mcplblCurrentSize", QRect(10, 82, 200, 16));
    mcplbltotalSize = rowLabel(this, "mcplbltotalSize", QRect(10, 40, 250, 16));
    mclabelpercent = rowLabel(this, "mclabelpercent", QRect(420, 60, 50, 16));
    QWidget *pButtons = new QWidget(this);
    pButtons->setGeometry(410, 80, 115, 22);
    QHBoxLayout *pLayout = new QHBoxLayout(pButtons);
    pLayout->setContentsMargins(0, 0, 0, 0);
    mbtnAccept = new QPushButton(tr("Save"), pButtons);
    mbtnAccept->setObjectName(QStringLiteral("mbtnAccept"));
    mbtnCancel = new QPushButton(tr("Cancel"), pButtons);
    mbtnCancel->setObjectName(QStringLiteral("mbtnCancel"));
    pLayout->addWidget(mbtnAccept);
    pLayout->addWidget(mbtnCancel);
    setParent(pParent);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    mcplblFileName->setText(tr("File Name: ") + pDownload->FileInfo()->GetFileName());
    mcplblCurrentSize->hide();
    mcplbltotalSize->hide();
    // The slots run within the emit itself. For a refused address finished comes during this
    // constructor, so the connections and the widgets the slots touch must be in place before
    // onFileAccept is called below.
    connect(pDownload, &CPairHttpDownload::finished, this, &CPairFTProgWindow::onSlotFinished, Qt::DirectConnection);
    connect(pDownload, &CPairHttpDownload::progress, this, &CPairFTProgWindow::onSlotProgress, Qt::DirectConnection);
    CMainWindow *pMain = pWindow ? pWindow->ReturnMainWindow() : nullptr;
    const QString strCss = pMain ? pMain->StyleLoader().LoadPushBtnCss() : QString();
    mbtnAccept->setStyleSheet(strCss.isEmpty() ? QLatin1String(kFormButtonCss) : strCss);
    mbtnCancel->setStyleSheet(strCss.isEmpty() ? QLatin1String(kFormButtonCss) : strCss);
    connect(mbtnCancel, &QPushButton::clicked, this, &CPairFTProgWindow::onSlotAbortClicked);
    connect(mbtnAccept, &QPushButton::clicked, this, &CPairFTProgWindow::SlotAcceptFile);
    show();
    if (!pDownload->Error().isEmpty()) {
        // A refused address or name: the row only says why.
        pDownload->onFileAccept(QString());
    } else if (onUnit()) {
        // onUnit() has shown that the main window and its master exist, so they are used without
        // another check. Nobody is asked for a folder here: the file goes to the unit's share.
        mstrFolder = pMain->Master()->mpData->mstrSharePath;
        const QString strPath = targetIn(mstrFolder);
        CNUVFunc::WriteLog(QStringLiteral("CPFTPW"), strPath);
        pDownload->onFileAccept(strPath);
    }
}

// Tells whether this client is the gateway's own. A missing window, main window or master counts
// as no, and the row then waits for Save.
bool CPairFTProgWindow::onUnit() const
{
    CMainWindow *pMain = mpWindow ? mpWindow->ReturnMainWindow() : nullptr;
    return pMain && pMain->Master() && pMain->Master()->mbGateway;
}

// Adds a slash if the folder has none: "/share" and "/share/" both give "/share/plan.pdf". It uses
// the same StoredName that was checked when the address came in.
QString CPairFTProgWindow::targetIn(const QString &strFolder) const
{
    const QString strBase = strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/');
    return strBase + CFileTrasfer::StoredName(mpDownload->FileInfo()->GetFileName());
}

void CPairFTProgWindow::onSlotProgress(qint64 nReceived, qint64 nTotal)
{
    // Multiplied before dividing, since integer division would give 0 until the end: 1 of 3 bytes
    // makes 33. An unknown total (-1) or an empty one shows 0 and avoids dividing by zero.
    const qint64 nPercent = nTotal > 0 ? nReceived * 100 / nTotal : 0;
    mcpProgressbar->setTextVisible(true);
    mcpProgressbar->setValue(int(nPercent));
    mclabelpercent->setText(QString::number(nPercent) + QLatin1Char('%'));
}

// The button's text is its state: it starts as Save and onSlotFinished makes it Open. The
// comparison uses the translated text, so the words must match those set elsewhere in this class.
void CPairFTProgWindow::SlotAcceptFile()
{
    if (mbtnAccept->text() == tr("Save")) {
        const QString strFolder = QFileDialog::getExistingDirectory(
            this, tr("Open Directory"), QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
        if (strFolder.isEmpty())
            return;
        mstrFolder = strFolder;
        CNUVFunc::WriteLog(QStringLiteral("CPFTSAF"), mpDownload->FileInfo()->GetFileName());
        // Disabled before the start, because onFileAccept can fail at once and call
        // onSlotFinished, which has the last word on the button. It also keeps a second folder
        // from being chosen during the download.
        mbtnAccept->setEnabled(false);
        mpDownload->onFileAccept(targetIn(strFolder));
    } else if (mbtnAccept->text() == tr("Open") && mpDownload->Succeeded()) {
        OpenfilePath(mpDownload->FileInfo()->GetFilePath());
    }
}

// Under the text Cancel a download may be running and is aborted; after the end the button reads
// Remove and just takes the row away, leaving a stored file in place.
void CPairFTProgWindow::onSlotAbortClicked()
{
    if (mbtnCancel->text() == tr("Cancel"))
        mpDownload->onFileAbort();
    if (mpWindow)
        mpWindow->RemoveWidgetFromList(this);
}

// Runs for success and failure alike. A failed row stays in the list with its reason until it is
// removed by hand.
void CPairFTProgWindow::onSlotFinished()
{
    mbtnCancel->setText(tr("Remove"));
    if (!mpDownload->Succeeded()) {
        // Nothing arrived that could be opened.
        mbtnAccept->hide();
        mcplblFrom->setText(mpDownload->Error());
        CMainWindow *pMain = mpWindow ? mpWindow->ReturnMainWindow() : nullptr;
        if (pMain)
            pMain->ShowErrorWindow(mpDownload->Error(), 3);
        return;
    }
    mbtnAccept->setText(tr("Open"));
    mbtnAccept->setEnabled(true);
    mcpProgressbar->setValue(100);
    mclabelpercent->setText(QStringLiteral("100%"));
    // On the gateway the file is opened without a click and the row goes away. This runs inside
    // the download's own signal, which works because RemoveWidgetFromList puts the deletion off.
    if (onUnit()) {
        OpenfilePath(mpDownload->FileInfo()->GetFilePath());
        if (mpWindow)
            mpWindow->RemoveWidgetFromList(this);
    }
}

void CPairFTProgWindow::OpenfilePath(const QString &strPath)
{
    CNUVFunc::WriteLog(QStringLiteral("CPFTOFP"), strPath);
    QDesktopServices::openUrl(QUrl::fromLocalFile(strPath));
}

// ------------------------------------------------------------ the window

CPairFTWindow::CPairFTWindow(CMainWindow *pMainWindow, QWidget *pParent)
    : QWidget(pParent)
    , mpMainWindow(pMainWindow)
{
    // Closing deletes the window, so it must be made with new, and closeEvent has to clear the
    // main window's pointer to it.
    setAttribute(Qt::WA_DeleteOnClose);
    mWidgetList = CFileTransferWindow::SetupListForm(this);
    setWindowIcon(QIcon(QStringLiteral(":/l/tessalo.ico")));
    setWindowTitle(tr("PAIR TRANSFER"));
    show();
    if (mpMainWindow)
        connect(mpMainWindow, &CMainWindow::NUVAppClosed, this, &CPairFTWindow::CloseWindow);
}

// The order matters: the address is checked first, then the row is built from the result, and last
// the row takes the download as its child. Without a master AllowedUrl refuses the address, and
// the row appears with that reason.
void CPairFTWindow::FileUrlToDownload(const QString &strUrl)
{
    QListWidgetItem *pItem = new QListWidgetItem;
    // Equal to the size the row gives itself; the list reserves its space from this hint.
    pItem->setSizeHint(QSize(530, 110));
    mpLastItem = pItem;
    // The download lives as long as its row.
    CPairHttpDownload *pDownload = new CPairHttpDownload(mpMainWindow ? mpMainWindow->Master() : nullptr);
    pDownload->FileUrlToDownloadRecived(strUrl);
    mWidgetList->insertItem(mWidgetList->count(), pItem);
    CPairFTProgWindow *pRow = new CPairFTProgWindow(pDownload, this, mWidgetList);
    pDownload->setParent(pRow);
    mWidgetList->setItemWidget(pItem, pRow);
    // Entered after the row's constructor, which may already have reported a refusal. That path
    // leaves the row in place, so it does not need the entry yet.
    mmapRows.insert(pRow, pItem);
}

// take() forgets the row as it finds it, so a second call for the same row gets null and does
// nothing. The last removal closes, and thereby deletes, the window.
void CPairFTWindow::RemoveWidgetFromList(CPairFTProgWindow *pRow)
{
    QListWidgetItem *pItem = mmapRows.take(pRow);
    if (!pItem)
        return;
    // takeItem hands the item back to the caller, which is why it is deleted below.
    mWidgetList->takeItem(mWidgetList->row(pItem));
    pRow->hide();
    // The row may be in the middle of its own signal.
    pRow->deleteLater();
    delete pItem;
    if (mWidgetList->count() == 0)
        close();
}

void CPairFTWindow::CloseWindow()
{
    close();
}

void CPairFTWindow::closeEvent(QCloseEvent *pEvent)
{
    // Cleared only if it still points here, so a newer window that the main window may hold is
    // left alone.
    if (mpMainWindow && mpMainWindow->mpPairFTWindow == this)
        mpMainWindow->mpPairFTWindow = nullptr;
    pEvent->accept();
}
