/*
 * Shows file transfers as rows of one list, under a header for each direction and peer user.
 * CFileTrasfer's signals enter the panel: received offers and started outgoing jobs go to
 * SetProgressWidget, which finds or makes the group and adds a CFTProgressWindow; finished jobs
 * lower the group's count. Groups, row counts and header items share one key but end at different
 * times: the group with its last job, the header with its last row. Held web addresses get rows
 * outside the groups. On a unit only held offers and addresses can be answered.
 */
#include "CFileTransferWindow.h"

#include "CFileTrasfer.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

#include <QXmppUtils.h>

namespace {

const char *const kPanelName = "FileTransfer_Window";
const int knCloseDelayMs = 400;
const char *const kLabelCss = "color: rgb(158, 158, 158);";
const char *const kFormButtonCss = "color: rgb(255, 255, 255);background-color: rgb(27, 127, 197);";

// Names and file names shown here come from the other side. A QLabel left at its default would
// render markup found in them; plain text shows it as typed.
QLabel *plainLabel(QWidget *pParent, const char *pszName)
{
    QLabel *pLabel = new QLabel(pParent);
    pLabel->setObjectName(QLatin1String(pszName));
    pLabel->setTextFormat(Qt::PlainText);
    return pLabel;
}

// The two buttons at the right of a row's foot (its accept button and
// "Cancel"), styled as the panel's, in a holder with a layout of its own.
QWidget *rowButtons(QWidget *pRow, const CFileTransferWindow *pPanel, const QString &strAccept,
                    const QString &strAcceptName, const QString &strCancel, QPushButton **ppAccept,
                    QPushButton **ppCancel)
{
    // RemoveRowOnCancel climbs two parents from the Cancel button to find the row, so the buttons
    // must stay children of this holder and the holder a child of the row.
    QWidget *pHolder = new QWidget(pRow);
    pHolder->setObjectName(QStringLiteral("horizontalLayoutWidget"));
    pHolder->setGeometry(410, 80, 115, 22);
    QHBoxLayout *pLayout = new QHBoxLayout(pHolder);
    pLayout->setObjectName(QStringLiteral("mhzrLayoutBtn"));
    pLayout->setContentsMargins(0, 0, 0, 0);
    QPushButton *pAccept = new QPushButton(strAccept, pHolder);
    pAccept->setObjectName(QStringLiteral("mbtnAccept"));
    // The accessible names also serve as state: SlotAcceptFile opens the file once this one reads
    // "open", and RemoveRowOnCancel acts only on a button named "cancel".
    pAccept->setAccessibleName(strAcceptName);
    QPushButton *pCancel = new QPushButton(strCancel, pHolder);
    pCancel->setObjectName(QStringLiteral("mbtnCancel"));
    pCancel->setAccessibleName(QStringLiteral("cancel"));
    // The panel's style is empty when it was built without a main window; the fixed style then
    // takes its place.
    const QString strCss = pPanel && !pPanel->mstrButtonCss.isEmpty() ? pPanel->mstrButtonCss : QLatin1String(kFormButtonCss);
    pAccept->setStyleSheet(strCss);
    pCancel->setStyleSheet(strCss);
    pLayout->addWidget(pAccept, 0, Qt::AlignLeft);
    pLayout->addWidget(pCancel, 0, Qt::AlignRight);
    *ppAccept = pAccept;
    *ppCancel = pCancel;
    return pHolder;
}

} // namespace

void CFileTransferWindow::RegisterPanel()
{
    CMainWindow::RegisterDefaultSidePanel(QLatin1String(kPanelName), [](QWidget *pArea, CMainWindow *pWindow) {
        return static_cast<QWidget *>(new CFileTransferWindow(pArea, pWindow));
    });
}

CFileTransferWindow::CFileTransferWindow(QWidget *pParent, CMainWindow *pMainWindow)
    : QWidget(pParent)
    , mpMainWindow(pMainWindow)
{
    mWidgetList = SetupListForm(this);
    setWindowTitle(tr("FILETRANSFER"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    loadstylesheet();
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    // Without a transfer object ConnectTransfer returns at once, and no transfer rows appear until
    // it is called with one.
    if (mpMainWindow)
        ConnectTransfer(CFileTrasfer::OfSession(mpMainWindow->Master()));
}

// Touches no member of the panel: it works on the widget passed in, which becomes the owner of the
// returned list.
QListWidget *CFileTransferWindow::SetupListForm(QWidget *pWindow)
{
    pWindow->setObjectName(QStringLiteral("CFileTransferWindow"));
    pWindow->resize(544, 514);
    pWindow->setMaximumSize(544, 514);
    QListWidget *pList = new QListWidget(pWindow);
    pList->setObjectName(QStringLiteral("mWidgetList"));
    pList->setGeometry(2, 0, 540, 512);
    pList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pList->setSelectionMode(QAbstractItemView::NoSelection);
    return pList;
}

CFileTransferWindow::~CFileTransferWindow()
{
    CNUVFunc::WriteLog(QStringLiteral("CFTWS"), QStringLiteral("D"));
    CNUVFunc::WriteLog(QStringLiteral("CFTWE"), QStringLiteral("D"));
}

// May be called repeatedly with the same object: the unique connections keep one signal from
// running a slot twice, which would give one file two rows.
void CFileTransferWindow::ConnectTransfer(CFileTrasfer *pTransfer)
{
    if (!pTransfer)
        return;
    connect(pTransfer, &CFileTrasfer::ClientFileRecived, this, &CFileTransferWindow::onSlotClientFileRecived,
            Qt::UniqueConnection);
    connect(pTransfer, &CFileTrasfer::ClientJobFinished, this, &CFileTransferWindow::onSlotClientJobFinished,
            Qt::UniqueConnection);
    connect(pTransfer, &CFileTrasfer::ClientJobsStarted, this, &CFileTransferWindow::onSlotClientJobsStarted,
            Qt::UniqueConnection);
}

void CFileTransferWindow::loadstylesheet()
{
    mstrButtonCss = mpMainWindow ? mpMainWindow->StyleLoader().LoadPushBtnCss() : QString();
}

bool CFileTransferWindow::OnUnit() const
{
    return mpMainWindow && mpMainWindow->Master() && mpMainWindow->Master()->mbGateway;
}

// The key is also the header text: an incoming job from "room1@host/desk" gives "From: room1", an
// outgoing one to it "To: room1". The prefix is translated, so code that builds a key itself, as
// OnCancelSidRecived does, must use the same tr() text.
QString CFileTransferWindow::GroupKey(QXmppTransferJob *pJob)
{
    const QString strUser = QXmppUtils::jidToUser(pJob->jid());
    return (pJob->direction() == QXmppTransferJob::IncomingDirection ? tr("From: ") : tr("To: ")) + strUser;
}

// Returns the full path for an offered file inside the chosen folder, or an empty string when the
// name or folder is unusable. Callers must treat the empty string as a refusal.
QString CFileTransferWindow::SavePathIn(const QString &strFolder, const QString &strOffered)
{
    const QString strName = CFileTrasfer::StoredName(strOffered);
    if (strName.isEmpty() || strFolder.isEmpty())
        return QString();
    // A folder such as "/" already ends in a slash and must not get a second one.
    const QString strBase = strFolder.endsWith(QLatin1Char('/')) ? strFolder : strFolder + QLatin1Char('/');
    // Saving never replaces a file: a taken name gets "_1", "_2" ... before
    // its suffix.
    QString strCandidate = strName;
    // completeBaseName() cuts only the last suffix: with the name taken, "report.pdf" becomes
    // "report_1.pdf", "a.tar.gz" becomes "a.tar_1.gz" and "notes" becomes "notes_1".
    const QFileInfo oName(strName);
    for (int n = 1; QFileInfo::exists(strBase + strCandidate); ++n)
        strCandidate = oName.completeBaseName() + QLatin1Char('_') + QString::number(n)
            + (oName.suffix().isEmpty() ? QString() : QLatin1Char('.') + oName.suffix());
    const QString strPath = strBase + strCandidate;
    // The finished path is checked once more against the folder, after the name has been changed
    // and joined.
    return CFileTrasfer::InsideFolder(strFolder, strPath) ? strPath : QString();
}

// Called with 1 when a file is received and with 0 when the last job of a group ends. Participants
// are looked up by bare JID, so the resource the transfer came from does not matter.
void CFileTransferWindow::setNewFileMark(QXmppTransferJob *pJob, int nMark)
{
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    if (!pMaster)
        return;
    const QString strBare = QXmppUtils::jidToBareJid(pJob->jid());
    // Only a member still in the room is marked: a transfer never brings
    // back one who left, nor makes a record for an account that is not in
    // the room.
    const auto it = pMaster->mpData->mmapParticipants.find(strBare);
    if (it == pMaster->mpData->mmapParticipants.end())
        return;
    it->mnNewFile = nMark;
    pMaster->ParticipantAdded(true, false, strBare);
}

void CFileTransferWindow::onSlotClientFileRecived(QXmppTransferJob *pJob)
{
    if (!pJob)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CFTWCFRS"), QStringLiteral("OSCFR"));
    SetProgressWidget(pJob, QXmppUtils::jidToUser(pJob->jid()));
    setNewFileMark(pJob, 1);
}

void CFileTransferWindow::onSlotClientJobsStarted(QXmppTransferJob *pJob)
{
    // An incoming job gets its row from onSlotClientFileRecived; without the direction test it
    // could get a second one here.
    if (pJob && pJob->direction() == QXmppTransferJob::OutgoingDirection)
        SetProgressWidget(pJob, QXmppUtils::jidToUser(pJob->jid()));
}

QString CFileTransferWindow::modeLabelText(const QString &strDescription) const
{
    if (strDescription == QLatin1String("openOnly"))
        return tr("[Open on Cloud]");
    if (strDescription == QLatin1String("openAll"))
        return tr("[Share with All]");
    if (strDescription == QLatin1String("PairOpenAll"))
        return tr("[Share with All Participants]");
    if (strDescription == QLatin1String("PairOpenOnly"))
        return tr("[Share with All Groups]");
    // The longer name must be tested first, because "PairOpenSelectedAll" also contains
    // "PairOpenSelected". These two are searched for inside the description, while the four above
    // must match it exactly.
    if (strDescription.contains(QLatin1String("PairOpenSelectedAll")))
        return tr("[Share with Group Participnats]");
    if (strDescription.contains(QLatin1String("PairOpenSelected")))
        return tr("[Share with selected Group]");
    return QString();
}

// Adds one row for a job, under the existing header of its group or under a new one. mnJobCount
// counts jobs still to finish and mmapRowCounts counts rows still listed; the two are lowered
// separately, since the row of a received file outlives its job to offer "Open".
void CFileTransferWindow::SetProgressWidget(QXmppTransferJob *pJob, const QString &)
{
    if (!pJob)
        return;
    const QString strKey = GroupKey(pJob);
    const bool bIncoming = pJob->direction() == QXmppTransferJob::IncomingDirection;
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    const QString strDescription = pJob->fileInfo().description();

    auto itGroup = mmapGroups.find(strKey);
    const bool bNewGroup = itGroup == mmapGroups.end();
    if (!bNewGroup) {
        ++itGroup->mnJobCount;
        // Ended jobs stay in this vector until the group is erased. An entry turns null when its
        // job is deleted, so each loop over the vector tests for that.
        itGroup->mvecJobs.append(pJob);
        itGroup->mpCancelAll->show();
        // A lone offer is saved from its own row; "Save All" appears from the second incoming job
        // of a group on.
        if (bIncoming)
            itGroup->mpSaveAll->show();
    } else {
        QWidget *pHeader = new QWidget;
        pHeader->resize(200, 50);
        QHBoxLayout *pLayout = new QHBoxLayout(pHeader);
        mpNameLabel = plainLabel(pHeader, "mlblHeaderName");
        const QString strMasterKey = tr("From: ") + (pMaster ? pMaster->mpData->GetAppMasterName() : QString());
        // Files from the account GetAppMasterName names are headed by their description, unless it
        // is "Normal", which keeps the user name. The first job of a group decides the header;
        // later jobs do not change it.
        if (strKey.contains(strMasterKey) && strDescription != QLatin1String("Normal"))
            mpNameLabel->setText(CFileTrasfer::ShownText(tr("From: ") + strDescription));
        else
            mpNameLabel->setText(CFileTrasfer::ShownText(strKey));
        pLayout->addWidget(mpNameLabel);
        // The member refers to the newest header's mode label, so it is cleared here in case this
        // header gets none.
        mpModeLabel = nullptr;
        CNUVFunc::WriteLog(QStringLiteral("CFTSTP"), QStringLiteral("SPW"));
        if (pMaster && strKey.contains(tr("To: ") + pMaster->mpData->GetAppAdminName())) {
            const QString strMode = modeLabelText(strDescription);
            if (!strMode.isEmpty()) {
                mpModeLabel = plainLabel(pHeader, "mlblHeaderMode");
                mpModeLabel->setText(strMode);
                QFont oFont = mpModeLabel->font();
                // On Qt 5's weight scale 75 is QFont::Bold.
                oFont.setWeight(75);
                mpModeLabel->setFont(oFont);
                pLayout->addWidget(mpModeLabel);
            }
        }
        QListWidgetItem *pItem = new QListWidgetItem;
        pItem->setSizeHint(QSize(50, 50));
        mWidgetList->addItem(pItem);
        mWidgetList->setItemWidget(pItem, pHeader);
        // The header is filed twice: by key, to place new rows and to find it when the last row
        // goes, and by widget like the rows. Both entries must be dropped when the item is
        // deleted.
        mmapHeaderItems.insert(strKey, pItem);
        mmapItemsByWidget.insert(pHeader, pItem);
        mpLastHeaderItem = pItem;

        FTWidgetStruct oGroup;
        oGroup.mpSaveAll = new QPushButton(tr("Save All"), pHeader);
        oGroup.mpSaveAll->setObjectName(QStringLiteral("mbtnSaveAll"));
        oGroup.mpSaveAll->setStyleSheet(mstrButtonCss);
        // All groups share this slot, which finds its group by comparing the sender with each
        // group's stored button.
        connect(oGroup.mpSaveAll, &QPushButton::clicked, this, &CFileTransferWindow::onSlotAcceptAllClicked);
        oGroup.mpCancelAll = new QPushButton(tr("Cancel All"), pHeader);
        oGroup.mpCancelAll->setObjectName(QStringLiteral("mbtnCancelAll"));
        oGroup.mpCancelAll->setStyleSheet(mstrButtonCss);
        connect(oGroup.mpCancelAll, &QPushButton::clicked, this, &CFileTransferWindow::onSlotCancelAllClicked);
        pLayout->addStretch();
        pLayout->addWidget(oGroup.mpSaveAll);
        pLayout->addWidget(oGroup.mpCancelAll);
        oGroup.mpSaveAll->hide();
        oGroup.mpCancelAll->show();
        pHeader->show();
        oGroup.mnJobCount = 1;
        oGroup.mstrJid = pJob->jid();
        oGroup.mstrKey = strKey;
        oGroup.mpList = mWidgetList;
        oGroup.mpHeader = pHeader;
        oGroup.mvecJobs.append(pJob);
        itGroup = mmapGroups.insert(strKey, oGroup);
        CNUVFunc::WriteLog(QStringLiteral("CFTSPW"), QStringLiteral("SPW1"));
    }

    // A new group has a header of its own: its rows are counted afresh.
    mnCurrentRowCount = bNewGroup ? 1 : mmapRowCounts.value(strKey, 0) + 1;
    mmapRowCounts.insert(strKey, mnCurrentRowCount);

    const bool bButtons = !OnUnit();
    // On a unit the group buttons are visible but disabled, and their slots return there as well.
    // Elsewhere this also enables "Cancel All" again after an earlier click had disabled it.
    itGroup->mpSaveAll->setEnabled(bButtons);
    itGroup->mpCancelAll->setEnabled(bButtons);

    // With a single group the row goes to the end of the list. With several it goes behind its
    // group's last row: a header at row 3 with rows 4 and 5 has a new count of 3, so the position
    // is 3 + 3 = 6.
    int nPosition = mWidgetList->count();
    if (mmapRowCounts.size() > 1) {
        QListWidgetItem *pHeaderItem = mmapHeaderItems.value(strKey);
        if (pHeaderItem)
            nPosition = mWidgetList->row(pHeaderItem) + mnCurrentRowCount;
    }
    QListWidgetItem *pRowItem = new QListWidgetItem;
    pRowItem->setSizeHint(QSize(530, 110));
    mWidgetList->insertItem(nPosition, pRowItem);
    CFTProgressWindow *pRow = new CFTProgressWindow(pJob, this, mWidgetList);
    // Kept on the row so that RemoveRowOnCancel can find the group's counts even when the job no
    // longer exists.
    pRow->setProperty("groupKey", strKey);
    mWidgetList->setItemWidget(pRowItem, pRow);
    mmapItemsByWidget.insert(pRow, pRowItem);
    mpLastRowItem = pRowItem;
}

// The row belongs to no group: it has no header, no count and no "groupKey". It therefore leaves
// through RemoveRowWidget and not through RemoveRowOnCancel, which would change a group's row
// count.
void CFileTransferWindow::AddHeldAddress(int nId, const QString &strFromBare, const QString &strAddress)
{
    QListWidgetItem *pItem = new QListWidgetItem;
    pItem->setSizeHint(QSize(530, 110));
    mWidgetList->addItem(pItem);
    CHeldAddressRow *pRow = new CHeldAddressRow(nId, strFromBare, strAddress, this, mWidgetList);
    mWidgetList->setItemWidget(pItem, pRow);
    mmapItemsByWidget.insert(pRow, pItem);
}

void CFileTransferWindow::RemoveRowWidget(QWidget *pRow)
{
    // Taking the entry out first makes a second call for the same row find nothing and return.
    QListWidgetItem *pItem = mmapItemsByWidget.take(pRow);
    if (!pItem)
        return;
    // takeItem() hands the item over to the caller, so it has to be deleted here.
    mWidgetList->takeItem(mWidgetList->row(pItem));
    delete pItem;
    // The row may be in the middle of its own button's signal.
    pRow->hide();
    pRow->deleteLater();
    CheckForListWidgetCout();
}

void CFileTransferWindow::onSlotAcceptAllClicked()
{
    CNUVFunc::WriteLog(QStringLiteral("CFTWSAAC"), QStringLiteral("OSAAC"));
    if (OnUnit())
        return;
    QPushButton *pButton = qobject_cast<QPushButton *>(sender());
    QString strKey;
    // The sender is matched against the groups by pointer. An empty key afterwards means that no
    // current group owns the button.
    for (auto it = mmapGroups.cbegin(); it != mmapGroups.cend(); ++it)
        if (it->mpSaveAll == pButton)
            strKey = it.key();
    if (strKey.isEmpty())
        return;
    const QString strFolder = QFileDialog::getExistingDirectory(
        this, tr("Open Directory"), QString(), QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (strFolder.isEmpty())
        return;
    mstrSaveFolder = strFolder;
    // The dialog ran its own event loop: the group may be gone.
    const auto it = mmapGroups.constFind(strKey);
    if (it == mmapGroups.constEnd())
        return;
    // The loop runs on a copy, because a job that ends meanwhile can make onSlotClientJobFinished
    // erase the group together with its vector.
    const QVector<QPointer<QXmppTransferJob>> vecJobs = it->mvecJobs;
    for (const QPointer<QXmppTransferJob> &pJob : vecJobs) {
        // Only incoming offers nobody has answered yet are accepted; running, ended and deleted
        // jobs are passed over.
        if (!pJob || pJob->direction() != QXmppTransferJob::IncomingDirection
            || pJob->state() != QXmppTransferJob::OfferState)
            continue;
        const QString strPath = SavePathIn(strFolder, pJob->fileName());
        if (strPath.isEmpty()) {
            CNUVFunc::WriteLog(QStringLiteral("CFTWSAACX"), QStringLiteral("NAME"));
            // An unusable name skips only this file. Its offer stays open and the remaining files
            // are still saved.
            continue;
        }
        CFileTrasfer::AcceptInto(pJob, strPath, true);
    }
}

// Tells the peer that an offer no longer stands. It has to run before the job is aborted: once the
// job has left OfferState this returns without sending anything. Incoming jobs are ignored, as
// there the offer is the peer's.
void CFileTransferWindow::WithdrawOffer(QXmppTransferJob *pJob)
{
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    if (!pJob || !pMaster || !pMaster->mpLogin || pJob->direction() != QXmppTransferJob::OutgoingDirection
        || pJob->state() != QXmppTransferJob::OfferState)
        return;
    pMaster->mpLogin->NUVSendMessage(pJob->sid(), QStringLiteral("FILECANCEL"), QXmppUtils::jidToBareJid(pJob->jid()));
}

void CFileTransferWindow::onSlotCancelAllClicked()
{
    CNUVFunc::WriteLog(QStringLiteral("CFTWCAC"), QStringLiteral("OSCAC"));
    if (OnUnit())
        return;
    QPushButton *pButton = qobject_cast<QPushButton *>(sender());
    QString strKey;
    for (auto it = mmapGroups.cbegin(); it != mmapGroups.cend(); ++it)
        if (it->mpCancelAll == pButton)
            strKey = it.key();
    if (strKey.isEmpty())
        return;
    // Blocks a second click while the jobs are being aborted. SetProgressWidget enables the button
    // again if another job joins the group.
    pButton->setEnabled(false);
    // Aborting ends jobs, which changes the group: work on a copy.
    const QVector<QPointer<QXmppTransferJob>> vecJobs = mmapGroups.value(strKey).mvecJobs;
    for (const QPointer<QXmppTransferJob> &pJob : vecJobs) {
        if (!pJob)
            continue;
        WithdrawOffer(pJob);
        // Tested again after WithdrawOffer, as the pointer turns null if the job was deleted in
        // the meantime.
        if (pJob)
            pJob->abort();
    }
}

// Ends an incoming job whose offer the sender took back. The key must match what GroupKey builds
// for incoming jobs; an unknown sender or stream id changes nothing.
void CFileTransferWindow::OnCancelSidRecived(const QString &strStreamId, const QString &strSenderJid)
{
    const auto it = mmapGroups.constFind(tr("From: ") + QXmppUtils::jidToUser(strSenderJid));
    if (it == mmapGroups.constEnd())
        return;
    for (const QPointer<QXmppTransferJob> &pJob : it->mvecJobs) {
        // Only the peer that offered the file may withdraw it.
        if (pJob && pJob->sid() == strStreamId
            && QXmppUtils::jidToBareJid(pJob->jid()) == QXmppUtils::jidToBareJid(strSenderJid)) {
            pJob->abort();
            // Returning at once is needed: the abort can finish the group's last job and erase the
            // group this loop is walking through.
            return;
        }
    }
}

void CFileTransferWindow::onSlotClientJobFinished(QXmppTransferJob *pJob)
{
    if (!pJob)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CFSCJF"), QStringLiteral("OSCJF"));
    const QString strKey = GroupKey(pJob);
    auto it = mmapGroups.find(strKey);
    // Offers the unit refused at once never had a row: they end no group.
    if (it == mmapGroups.end() || !it->mvecJobs.contains(QPointer<QXmppTransferJob>(pJob)))
        return;
    // With three jobs the count goes 3, 2, 1, and the third finish takes this branch. It relies on
    // one finish report per job, since ended jobs stay in mvecJobs.
    if (it->mnJobCount == 1) {
        CNUVFunc::WriteLog(QStringLiteral("CFSCJFM"), QStringLiteral("OSCJF1"));
        it->mpSaveAll->hide();
        it->mpCancelAll->setEnabled(false);
        it->mpCancelAll->hide();
        // The buttons are hidden before this, as the iterator is invalid afterwards. The header
        // item stays in the list, because rows of finished files may still stand under it.
        mmapGroups.erase(it);
        setNewFileMark(pJob, 0);
    } else {
        --it->mnJobCount;
    }
}

// Takes a transfer row out of the list, starting from its Cancel button, and drops the group's
// header together with the last row. CFTProgressWindow::removeRow calls it for ended jobs too, so
// it is not tied to a click.
void CFileTransferWindow::RemoveRowOnCancel(QPushButton *pButton)
{
    CNUVFunc::WriteLog(QStringLiteral("CFTRROC"), QStringLiteral("RRC"));
    QWidget *pRow = pButton && pButton->parentWidget() ? pButton->parentWidget()->parentWidget() : nullptr;
    // A row already taken out is no longer in the map, so a repeated call cannot lower the row
    // count twice.
    if (pRow && pButton->accessibleName() == QLatin1String("cancel") && mmapItemsByWidget.contains(pRow)) {
        CNUVFunc::WriteLog(QStringLiteral("CFTRROCM"), QStringLiteral("RRC1"));
        const QString strKey = pRow->property("groupKey").toString();
        QListWidgetItem *pItem = mmapItemsByWidget.take(pRow);
        delete mWidgetList->takeItem(mWidgetList->row(pItem));
        // With two rows left the count is stored as 1 and the header stays; the next removal
        // brings it to 0 and the header goes too.
        const int nCount = mmapRowCounts.value(strKey, 0);
        CNUVFunc::WriteLog(QStringLiteral("CFTRROCM"), QString::number(nCount));
        mmapRowCounts.insert(strKey, nCount - 1);
        if (nCount - 1 <= 0) {
            CNUVFunc::WriteLog(QStringLiteral("CFTRROCM"), QStringLiteral("CC"));
            QListWidgetItem *pHeaderItem = mmapHeaderItems.take(strKey);
            mmapRowCounts.remove(strKey);
            // This map is keyed by widget, so the header's entry must be searched by its item. It
            // has to go before the item is deleted, or a dangling pointer would remain. The erase
            // invalidates the iterator, hence the immediate break.
            for (auto itW = mmapItemsByWidget.begin(); itW != mmapItemsByWidget.end(); ++itW) {
                if (itW.value() == pHeaderItem) {
                    mmapItemsByWidget.erase(itW);
                    break;
                }
            }
            if (pHeaderItem)
                delete mWidgetList->takeItem(mWidgetList->row(pHeaderItem));
        }
    }
    CNUVFunc::WriteLog(QStringLiteral("CFTRROCE"), QStringLiteral("RC"));
    CheckForListWidgetCout();
}

// An empty list closes the panel after a short delay rather than at once, which leaves time for a
// new row to arrive.
void CFileTransferWindow::CheckForListWidgetCout()
{
    if (mWidgetList->count() == 0)
        QTimer::singleShot(knCloseDelayMs, this, &CFileTransferWindow::StartBottomUpAnimation);
}

void CFileTransferWindow::StartBottomUpAnimation()
{
    // The count is checked again, as a row may have been added during the delay. The name check
    // keeps this from hiding another panel the user has opened meanwhile.
    if (mpMainWindow && mWidgetList->count() == 0 && mpMainWindow->CurrentWindow() == QLatin1String(kPanelName))
        mpMainWindow->HideAnimation(false);
}

// ------------------------------------------------------------ one row

CFTProgressWindow::CFTProgressWindow(QXmppTransferJob *pJob, CFileTransferWindow *pPanel, QWidget *pParent)
    : QWidget(pParent)
    , mpPanel(pPanel)
    , mpJob(pJob)
{
    // The job must not be null here, since it is read and connected without a test;
    // SetProgressWidget checks it before it builds the row.
    setObjectName(QStringLiteral("CFTProgressWindow"));
    setWindowTitle(QStringLiteral("FtpProgress"));
    resize(530, 110);
    mcpProgressbar = new QProgressBar(this);
    mcpProgressbar->setObjectName(QStringLiteral("mcpProgressbar"));
    mcpProgressbar->setGeometry(10, 60, 400, 16);
    mcpProgressbar->setFormat(QStringLiteral("%p%"));
    mcpProgressbar->setValue(0);
    QFrame *pLine = new QFrame(this);
    pLine->setObjectName(QStringLiteral("mcplineSeprator"));
    pLine->setFrameShape(QFrame::HLine);
    pLine->setGeometry(0, 105, 530, 3);
    mcplblFrom = plainLabel(this, "mcplblFrom");
    mcplblFrom->setGeometry(10, 5, 250, 16);
    mcplblFileName = plainLabel(this, "mcplblFileName");
    mcplblFileName->setGeometry(10, 22, 510, 16);
    mcplblCurrentSize = plainLabel(this, "mcplblCurrentSize");
    mcplblCurrentSize->setGeometry(10, 82, 200, 16);
    mcplbltotalSize = plainLabel(this, "mcplbltotalSize");
    mcplbltotalSize->setGeometry(10, 40, 250, 16);
    mclabelpercent = plainLabel(this, "mclabelpercent");
    mclabelpercent->setGeometry(420, 60, 50, 16);
    for (QLabel *pLabel : {mcplblFrom, mcplblFileName, mcplblCurrentSize, mcplbltotalSize, mclabelpercent})
        pLabel->setStyleSheet(QLatin1String(kLabelCss));
    horizontalLayoutWidget = rowButtons(this, pPanel, tr("Save"), QStringLiteral("save"), tr("Cancel"), &mbtnAccept,
                                        &mbtnCancel);
    mhzrLayoutBtn = qobject_cast<QHBoxLayout *>(horizontalLayoutWidget->layout());
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    setParent(pParent);

    const QString strUser = CFileTrasfer::ShownText(QXmppUtils::jidToUser(pJob->jid()));
    if (pJob->direction() == QXmppTransferJob::IncomingDirection) {
        mcplblFrom->setText(tr("From: ") + strUser);
    } else {
        mbtnAccept->hide();
        mcplblFrom->setText(tr("To: ") + strUser);
    }
    mcplblFileName->setText(tr("File Name: ") + CFileTrasfer::ShownText(pJob->fileName()));
    // A negative size is raised to 0 before the conversion to unsigned, where -1 would turn into
    // an enormous number.
    mcplbltotalSize->setText(tr("Total Size: ") + CNUVFunc::bytesToString(quint64(qMax<qint64>(0, pJob->fileSize()))));
    mcplblCurrentSize->setText(tr("Current Size: ") + CNUVFunc::bytesToString(0));
    // In QXmppTransferJob "error" is both a getter and a signal, so the overload with the argument
    // has to be picked explicitly.
    connect(pJob, QOverload<QXmppTransferJob::Error>::of(&QXmppTransferJob::error), this, &CFTProgressWindow::onSlotError, Qt::UniqueConnection);
    connect(pJob, &QXmppTransferJob::finished, this, &CFTProgressWindow::onSlotFinished, Qt::UniqueConnection);
    connect(pJob, &QXmppTransferJob::progress, this, &CFTProgressWindow::onSlotProgress, Qt::UniqueConnection);
    connect(pJob, &QXmppTransferJob::stateChanged, this, &CFTProgressWindow::onSlotstateChanged, Qt::UniqueConnection);
    connect(mbtnCancel, &QPushButton::clicked, this, &CFTProgressWindow::onSlotAbortClicked);
    connect(mbtnAccept, &QPushButton::clicked, this, &CFTProgressWindow::SlotAcceptFile);
    CNUVFunc::WriteLog(QStringLiteral("CCFTPS"), QStringLiteral("C"));
    if (pPanel && pPanel->OnUnit()) {
        // The unit takes files by itself; only a file that waits to be
        // opened on the room display is the room's user's to open or decline.
        const bool bHeld = heldTransfer() != nullptr;
        mbtnAccept->setEnabled(bHeld);
        mbtnCancel->setEnabled(bHeld);
        if (bHeld) {
            mbtnAccept->setText(tr("Open"));
            // The name "accept" is never compared with "open", because on a unit SlotAcceptFile
            // returns before it looks at the name.
            mbtnAccept->setAccessibleName(QStringLiteral("accept"));
        }
    }
    show();
}

CHeldAddressRow::CHeldAddressRow(int nId, const QString &strFromBare, const QString &strAddress,
                                 CFileTransferWindow *pPanel, QWidget *pParent)
    : QWidget(nullptr)
    , mnId(nId)
    , mpPanel(pPanel)
{
    setObjectName(QStringLiteral("CHeldAddressRow"));
    resize(530, 110);
    mcplblFrom = plainLabel(this, "mcplblFrom");
    mcplblFrom->setGeometry(10, 5, 250, 16);
    mcplblFileName = plainLabel(this, "mcplblFileName");
    mcplblFileName->setGeometry(10, 22, 510, 16);
    for (QLabel *pLabel : {mcplblFrom, mcplblFileName})
        pLabel->setStyleSheet(QLatin1String(kLabelCss));
    rowButtons(this, pPanel, tr("Open"), QStringLiteral("accept"), tr("Cancel"), &mbtnAccept, &mbtnCancel);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    setParent(pParent);
    mcplblFrom->setText(tr("From: ") + CFileTrasfer::ShownText(QXmppUtils::jidToUser(strFromBare)));
    mcplblFileName->setText(tr("Web Address: ") + CFileTrasfer::ShownText(strAddress));
    connect(mbtnAccept, &QPushButton::clicked, this, [this]() { answer(true); });
    connect(mbtnCancel, &QPushButton::clicked, this, [this]() { answer(false); });
    // Changing the parent hides a widget, so the row must be shown again after setParent().
    show();
}

void CHeldAddressRow::answer(bool bOpen)
{
    // Both buttons are disabled before the answer goes out, so the address cannot be answered
    // twice.
    mbtnAccept->setEnabled(false);
    mbtnCancel->setEnabled(false);
    CMainWindow *pWindow = mpPanel ? mpPanel->ReturnMainWindow() : nullptr;
    // A later login's transfer object knows nothing of this address: it
    // is then neither opened nor answered.
    if (CFileTrasfer *pTransfer = pWindow ? CFileTrasfer::OfSession(pWindow->Master()) : nullptr) {
        if (bOpen)
            pTransfer->AcceptHeldAddress(mnId);
        else
            pTransfer->DeclineHeldAddress(mnId);
    }
    // The row goes whether or not the answer could be delivered. RemoveRowWidget only schedules
    // its deletion, so the button's signal that led here can still return through a live object.
    if (mpPanel)
        mpPanel->RemoveRowWidget(this);
}

// Returns the session's transfer object only if it still holds this job as a waiting offer,
// otherwise null. The question is asked anew on each call, since the offer may have been answered
// or the session changed since the row was built.
CFileTrasfer *CFTProgressWindow::heldTransfer() const
{
    CMainWindow *pWindow = mpPanel ? mpPanel->ReturnMainWindow() : nullptr;
    CFileTrasfer *pTransfer = pWindow ? CFileTrasfer::OfSession(pWindow->Master()) : nullptr;
    return pTransfer && pTransfer->IsHeldOffer(mpJob) ? pTransfer : nullptr;
}

void CFTProgressWindow::removeRow()
{
    if (mpPanel)
        mpPanel->RemoveRowOnCancel(mbtnCancel);
}

void CFTProgressWindow::onSlotProgress(qint64 nDone, qint64 nTotal)
{
    mcplblCurrentSize->setText(tr("Current Size: ") + CNUVFunc::bytesToString(quint64(qMax<qint64>(0, nDone))));
    // Multiplying before dividing keeps the whole percentage: 512 of 2048 bytes gives 25. The
    // result is cut off, so 999 of 1000 shows 99, and a total of 0 shows 0 instead of dividing by
    // it.
    const qint64 nPercent = nTotal > 0 ? nDone * 100 / nTotal : 0;
    mcpProgressbar->setTextVisible(true);
    mcpProgressbar->setValue(int(nPercent));
    mclabelpercent->setText(QString::number(nPercent) + QLatin1Char('%'));
}

// Serves three roles of one button: on a unit it opens a held offer, after a finished download it
// opens the saved file, and otherwise it asks where to save and accepts the offer.
void CFTProgressWindow::SlotAcceptFile()
{
    CNUVFunc::WriteLog(QStringLiteral("CCFTAF"), QStringLiteral("ACCEPT"));
    if (!mpJob)
        return;
    if (mpPanel && mpPanel->OnUnit()) {
        if (CFileTrasfer *pTransfer = heldTransfer()) {
            mbtnAccept->setEnabled(false);
            mbtnCancel->setEnabled(false);
            pTransfer->AcceptHeldOffer(mpJob);
        }
        return;
    }
    if (mbtnAccept->accessibleName() == QLatin1String("open")) {
        CNUVFunc::WriteLog(QStringLiteral("CCFTAF"), QStringLiteral("OPE"));
        OpenfilePath(mpJob->localFileUrl().toString());
        return;
    }
    // Stage 1 covers the time the save dialog is open. If the job fails then, onSlotstateChanged
    // sets 2 and leaves the row alone, and the code after the dialog removes it.
    mnAcceptStage = 1;
    const QString strName = CFileTrasfer::StoredName(mpJob->fileName());
    const QString strPath = QFileDialog::getSaveFileName(nullptr, tr("Save File"),
                                                         QDir::homePath() + QLatin1Char('/') + strName, QString());
    // The dialog ran its own event loop: the job may have ended meanwhile.
    if (strPath.isEmpty()) {
        // Stage 2 here means that the job failed while the dialog was open, so nothing is left to
        // accept and the row goes.
        if (mnAcceptStage == 2) {
            mbtnAccept->hide();
            removeRow();
        } else {
            // Cancelling the dialog leaves the offer open. A new click starts at 1 again, while 2
            // lets a later failure remove the row directly.
            mnAcceptStage = 2;
        }
        return;
    }
    // A path was chosen, but the offer failed or its job vanished during the dialog.
    if (mnAcceptStage == 2 || !mpJob) {
        mbtnAccept->hide();
        removeRow();
        return;
    }
    mstrSavePath = strPath;
    // A name typed without a suffix takes the offered one: "holiday" for an offered "photo.png" is
    // saved as "holiday.png".
    if (QFileInfo(mstrSavePath).suffix().isEmpty())
        mstrSavePath += QLatin1Char('.') + QFileInfo(strName).suffix();
    if (!CFileTrasfer::InsideFolder(QFileInfo(mstrSavePath).absolutePath(), mstrSavePath)) {
        CNUVFunc::WriteLog(QStringLiteral("CCFTAFX"), QStringLiteral("PATH"));
        // The offer is left unanswered, so "Save" can be clicked again, which sets the stage back
        // to 1.
        mnAcceptStage = -1;
        return;
    }
    CNUVFunc::WriteLog(QStringLiteral("CCFTAF"), mstrSavePath);
    CFileTrasfer::AcceptInto(mpJob, mstrSavePath, false);
}

void CFTProgressWindow::onSlotAbortClicked()
{
    if (!mpJob)
        return;
    CNUVFunc::WriteLog(QStringLiteral("CCFTSLAC"), mpJob->sid());
    // On a unit the button declines a held offer and does nothing for other transfers.
    if (mpPanel && mpPanel->OnUnit()) {
        if (CFileTrasfer *pTransfer = heldTransfer())
            pTransfer->DeclineHeldOffer(mpJob);
        return;
    }
    // The peer is told first, since WithdrawOffer sends only while the job is still in OfferState.
    if (mpPanel)
        mpPanel->WithdrawOffer(mpJob);
    if (mpJob)
        mpJob->abort();
}

void CFTProgressWindow::onSlotstateChanged(QXmppTransferJob::State eState)
{
    const bool bUnit = mpPanel && mpPanel->OnUnit();
    switch (eState) {
    // The offer has been accepted by now, so "Save" is disabled against a second acceptance.
    case QXmppTransferJob::StartState:
        if (!bUnit)
            mbtnAccept->setEnabled(false);
        break;
    case QXmppTransferJob::TransferState:
        // From here on a failure removes the row at once, as no save dialog is waiting for it.
        mnAcceptStage = 2;
        break;
    case QXmppTransferJob::FinishedState: {
        CNUVFunc::WriteLog(QStringLiteral("CCFTSTC"), QStringLiteral("FINISHED"));
        mbtnCancel->hide();
        // A job that no longer exists counts as failed, which also keeps the success branch below
        // from using a null pointer.
        const bool bError = !mpJob || mpJob->error() != QXmppTransferJob::NoError;
        if (bUnit) {
            removeRow();
        } else if (!bError) {
            // "Save" was disabled when the transfer started and now comes back as "Open" for the
            // received file. The changed accessible name is what makes SlotAcceptFile open it. An
            // outgoing file has nothing to open here, so its row goes.
            mbtnAccept->setEnabled(true);
            mbtnAccept->setText(tr("Open"));
            mbtnAccept->setAccessibleName(QStringLiteral("open"));
            if (mpJob->direction() == QXmppTransferJob::OutgoingDirection)
                removeRow();
        } else if (mnAcceptStage == 1) {
            // The save dialog may still be running inside SlotAcceptFile, so the row is not
            // removed here; stage 2 asks that method to do it.
            mnAcceptStage = 2;
        } else {
            mbtnAccept->hide();
            removeRow();
        }
        break;
    }
    default:
        break;
    }
}

void CFTProgressWindow::onSlotFinished()
{
    CNUVFunc::WriteLog(QStringLiteral("CCFTSF"), QStringLiteral("FINISHED"));
    mbtnCancel->setEnabled(false);
}

// Cleans up and reports only; taking the row out is left to onSlotstateChanged when the job
// reaches FinishedState.
void CFTProgressWindow::onSlotError(QXmppTransferJob::Error eError)
{
    switch (eError) {
    case QXmppTransferJob::AbortError:
        CNUVFunc::WriteLog(QStringLiteral("CCFTSLE"), QStringLiteral("AE"));
        // Deletes what had been received so far. The direction test is vital: for an outgoing job
        // the local file is the user's own original. An offer that was never accepted has an empty
        // path, which RemoveFilepath ignores.
        if (mpJob && mpJob->direction() == QXmppTransferJob::IncomingDirection)
            RemoveFilepath(mpJob->localFileUrl().toLocalFile());
        break;
    case QXmppTransferJob::FileAccessError:
        CNUVFunc::WriteLog(QStringLiteral("CCFTSLE"), QStringLiteral("FAE"));
        if (mpPanel) {
            mpPanel->CheckForListWidgetCout();
            if (mpPanel->ReturnMainWindow())
                mpPanel->ReturnMainWindow()->ShowErrorWindow(tr("Problem with File Access."), 3);
        }
        break;
    case QXmppTransferJob::FileCorruptError:
        CNUVFunc::WriteLog(QStringLiteral("CCFTSLE"), QStringLiteral("FCE"));
        if (mpPanel) {
            mpPanel->CheckForListWidgetCout();
            if (mpPanel->ReturnMainWindow())
                mpPanel->ReturnMainWindow()->ShowErrorWindow(tr("Please check the file."), 3);
        }
        break;
    case QXmppTransferJob::ProtocolError:
        CNUVFunc::WriteLog(QStringLiteral("CCFTSLE"), QStringLiteral("PE"));
        break;
    default:
        break;
    }
}

void CFTProgressWindow::OpenfilePath(const QString &strText)
{
    CNUVFunc::WriteLog(QStringLiteral("CFTPW"), strText);
    QDesktopServices::openUrl(QUrl(strText));
}

void CFTProgressWindow::RemoveFilepath(const QString &strPath)
{
    CNUVFunc::WriteLog(QStringLiteral("CFRFP"), strPath);
    // isFile() is false for a folder or a missing path, so nothing but an existing file is
    // removed.
    if (!strPath.isEmpty() && QFileInfo(strPath).isFile())
        QFile::remove(strPath);
    CNUVFunc::WriteLog(QStringLiteral("CFRFP2"), strPath);
}
