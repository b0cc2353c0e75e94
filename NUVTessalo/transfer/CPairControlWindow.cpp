/*
 * Shows the paired units in a side panel and turns clicks and drops on it into file sends. Each
 * way in gathers local file paths and a description string, and they meet in SendCollabFile, which
 * picks the route to the unit. The table is a view of the location map in the session data:
 * FillPairUserList writes one row per entry and AddressOfRow finds the entry again by its
 * position, so both must walk the map in the same order. The main window and its master may be
 * null, so methods that need the master look it up at each call.
 */
#include "CPairControlWindow.h"

#include "CAlertBox.h"
#include "CFileTrasfer.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVData.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "Delegate.h"
#include "DropData.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>

namespace {

// RegisterPanel files the panel under this name. It differs from the object name set in the
// constructor, so the two strings can not stand in for each other.
const char *const kPanelName = "PairControlWindow";
const char *const kButtonCss = "color: rgb(62, 146, 206);";

// Gives the stop question the same word and the same flags that CheckForDesForFileTransferPaired
// passes for its own box, so the two look alike. As a free function it has no tr() of its own and
// borrows the class's, which keeps the text in the class's translation context.
void placeBox(QMessageBox &oBox)
{
    AlertBox::prepare(oBox, CPairControlWindow::tr("ALERT"), QString(),
                      AlertBox::Placed | AlertBox::Information | AlertBox::Picture | AlertBox::AddOnTop);
}

} // namespace

void CPairControlWindow::RegisterPanel()
{
    // What is registered is a function that makes a panel, not a panel: the object comes into
    // being when that function is called, with the given area as its parent.
    CMainWindow::RegisterDefaultSidePanel(QLatin1String(kPanelName), [](QWidget *pArea, CMainWindow *pWindow) {
        return static_cast<QWidget *>(new CPairControlWindow(pArea, pWindow));
    });
}

// The base class starts without a parent although one is passed in. The children are built first
// and the panel is put into its parent near the end. Signals are connected last, when the widgets
// they come from exist.
CPairControlWindow::CPairControlWindow(QWidget *pParent, CMainWindow *pMainWindow)
    : QWidget(nullptr)
    , mpMainWindow(pMainWindow)
{
    setObjectName(QStringLiteral("CPairControlWindow"));
    resize(544, 508);
    setAcceptDrops(true);
    mWidgetButtons = new QWidget(this);
    mWidgetButtons->setObjectName(QStringLiteral("mWidgetButtons"));
    // The three buttons inside are 35 high and start at 5, 45 and 85, so the last ends at 120,
    // just above the line at 122 and the table at 125. The area sits at x = 10, an offset that
    // dropEvent must take off again before it compares a drop with the buttons.
    mWidgetButtons->setGeometry(10, 0, 525, 125);
    mWidgetButtons->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    mbtnAllT7 = new QPushButton(QIcon(QStringLiteral(":/l/filetransfeall.png")), tr("File transfer to all "), mWidgetButtons);
    mbtnAllT7->setObjectName(QStringLiteral("mbtnAllT7"));
    mbtnAllT7->setGeometry(10, 5, 505, 35);
    mbtnAllPat = new QPushButton(QIcon(QStringLiteral(":/l/filetransfeall.png")), tr("File transfer to all participants"),
                                 mWidgetButtons);
    mbtnAllPat->setObjectName(QStringLiteral("mbtnAllPat"));
    mbtnAllPat->setGeometry(10, 45, 505, 35);
    mbtnStopPair = new QPushButton(QIcon(QStringLiteral(":/l/pairingactivestop.png")), tr("Click here to stop pairing"),
                                   mWidgetButtons);
    mbtnStopPair->setObjectName(QStringLiteral("mbtnStopPair"));
    mbtnStopPair->setGeometry(10, 85, 505, 35);
    for (QPushButton *pButton : {mbtnAllT7, mbtnAllPat, mbtnStopPair}) {
        pButton->setFont(QFont(QStringLiteral("Verdana")));
        pButton->setStyleSheet(QLatin1String(kButtonCss));
        pButton->setFlat(true);
    }
    mHorizonatline = new QFrame(this);
    mHorizonatline->setObjectName(QStringLiteral("mHorizonatline"));
    mHorizonatline->setFrameShape(QFrame::HLine);
    mHorizonatline->setGeometry(10, 122, 525, 3);
    mHorizonatline->setStyleSheet(QStringLiteral("color: rgb(212, 212, 212);\n"));

    mcTblWidgetCollabList = new QTableWidget(this);
    mcTblWidgetCollabList->setObjectName(QStringLiteral("mcTblWidgetCollabList"));
    mcTblWidgetCollabList->setGeometry(10, 125, 525, 380);
    mcTblWidgetCollabList->setMaximumSize(525, 400);
    mcTblWidgetCollabList->setColumnCount(5);
    mcTblWidgetCollabList->setHorizontalHeaderLabels({QStringLiteral("Image"), QStringLiteral("Participant Name"),
                                                      QStringLiteral("DisplayControll"), QStringLiteral("Status"),
                                                      QStringLiteral("Chat")});
    mcTblWidgetCollabList->horizontalHeader()->hide();
    mcTblWidgetCollabList->verticalHeader()->hide();
    mcTblWidgetCollabList->setFrameShape(QFrame::NoFrame);
    mcTblWidgetCollabList->setShowGrid(false);
    mcTblWidgetCollabList->setFocusPolicy(Qt::NoFocus);
    // Cells can not be edited, so a click selects the row and reaches OnSlotcellClicked without
    // opening an editor.
    mcTblWidgetCollabList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mcTblWidgetCollabList->setAutoScroll(false);
    mcTblWidgetCollabList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mcTblWidgetCollabList->setSelectionMode(QAbstractItemView::SingleSelection);
    mcTblWidgetCollabList->setSelectionBehavior(QAbstractItemView::SelectRows);
    mcTblWidgetCollabList->setIconSize(QSize(32, 32));
    mcTblWidgetCollabList->setTextElideMode(Qt::ElideRight);
    mcTblWidgetCollabList->setStyleSheet(QStringLiteral("color: rgb(158, 158, 158);\nselection-color: rgb(62, 146, "
                                                        "206);\nselection-background-color: rgb(230, 230, 230);\n"));

    // setParent resets the window flags, so the flags must be set after it and not before.
    setParent(pParent);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setWindowTitle(tr("PAIR"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    // The button text was given with a trailing blank so that the application's name can be
    // appended here. Without a main window the text stays as it is.
    if (mpMainWindow)
        mbtnAllT7->setText(mbtnAllT7->text() + mpMainWindow->ApplicationName());
    if (mpMainWindow && mpMainWindow->Master())
        connect(mpMainWindow->Master(), &CNUVMaster::PairUserListRecived, this,
                &CPairControlWindow::OnPairUserListRecived, Qt::UniqueConnection);
    // A table does not take ownership of its delegate. The panel keeps the pointer because
    // FillPairUserList sets it again.
    mpDelegate = new Delegate(this);
    mcTblWidgetCollabList->setItemDelegate(mpDelegate);
    // The width of 525 divided by 4 gives 131, so four columns take up 524 pixels. The picture and
    // the name, the two columns that FillPairUserList fills, lie in the first 262.
    const int nColumn = mcTblWidgetCollabList->width() / 4;
    for (int i = 0; i < mcTblWidgetCollabList->columnCount(); ++i)
        mcTblWidgetCollabList->setColumnWidth(i, nColumn);
    connect(mcTblWidgetCollabList, &QTableWidget::cellClicked, this, &CPairControlWindow::OnSlotcellClicked);
    connect(mbtnAllT7, &QPushButton::clicked, this, &CPairControlWindow::OnSlotbtnAllT7Clicked);
    connect(mbtnAllPat, &QPushButton::clicked, this, &CPairControlWindow::OnSlotbtnAllPatClicked);
    connect(mbtnStopPair, &QPushButton::clicked, this, &CPairControlWindow::OnSlotbtnStopPairClicked);
}

// Sends the request and returns without waiting. The table changes later, when the master object
// emits PairUserListRecived and OnPairUserListRecived refills it. The log line is written before
// the checks, so it shows up even when there is no login to send through.
void CPairControlWindow::SendRequestForlist()
{
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    CNUVFunc::WriteLog(QStringLiteral("CPCSRL"), QStringLiteral("SRFL"));
    if (!pMaster || !pMaster->mpLogin)
        return;
    // Spelled so: the master's word.
    pMaster->mpLogin->NUVSendMessage(QStringLiteral("GetUserLsit"), QStringLiteral("Command"),
                                     pMaster->mpData->GetPairingJid());
}

// The flag in the signal is not looked at: whatever it says, the table is rebuilt from the session
// data, which must therefore be up to date before the signal is emitted.
void CPairControlWindow::OnPairUserListRecived(bool)
{
    FillPairUserList();
}

// Rebuilds the table from the location map. A QMap is walked in key order, so row n belongs to the
// n-th key, which is what AddressOfRow counts on; sorting the table or skipping an entry here
// would send files to a different unit than the one shown. Without a master the old rows stay.
void CPairControlWindow::FillPairUserList()
{
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    if (!pMaster)
        return;
    QFont oFont(QStringLiteral("Verdhana"));
    oFont.setPointSize(15);
    mcTblWidgetCollabList->setItemDelegate(mpDelegate);
    const QMap<QString, LocationDetails> &mapLocations = pMaster->mpData->mmapLocations;
    // Setting the count first makes room for setItem, which needs an existing row. It also drops
    // surplus rows when the list got shorter, and an empty map clears the table.
    mcTblWidgetCollabList->setRowCount(mapLocations.size());
    CNUVFunc::WriteLog(QStringLiteral("CPCFUL"), QString::number(mapLocations.size()));
    int nRow = 0;
    for (auto it = mapLocations.cbegin(); it != mapLocations.cend(); ++it, ++nRow) {
        const LocationDetails oLocation = it.value();
        CNUVFunc::WriteLog(QStringLiteral("CPCFUL"), oLocation.mstrAddress);
        mcTblWidgetCollabList->setRowHeight(nRow, 50);
        // The picture size equals the row height of 50 set just above; change them together. The
        // table owns the label from here on and deletes the one it replaces.
        mcTblWidgetCollabList->setCellWidget(nRow, 0, SetCellWidget(QStringLiteral(":/l/icon-32x32.png"), 50));
        // Names come from the master: an item shows them as plain text.
        QTableWidgetItem *pItem =
            new QTableWidgetItem(oLocation.mstrLocationName + QLatin1Char(' ') + oLocation.mstrAddress);
        pItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        pItem->setFont(oFont);
        // The table takes the item over and deletes the former one in this cell, so refilling does
        // not pile up items.
        mcTblWidgetCollabList->setItem(nRow, 1, pItem);
    }
}

// Returns a label without a parent, so the caller must hand it to an owner, as FillPairUserList
// does with setCellWidget. The picture is scaled to cover the square and keeps its shape: with
// nSize 50, one of 32 x 32 becomes 50 x 50, while one of 64 x 32 becomes 100 x 50.
QLabel *CPairControlWindow::SetCellWidget(const QString &strImagePath, int nSize)
{
    QLabel *pLabel = new QLabel;
    pLabel->setPixmap(QPixmap(strImagePath).scaled(nSize, nSize, Qt::KeepAspectRatioByExpanding,
                                                   Qt::SmoothTransformation));
    pLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    return pLabel;
}

// Takes the nRow-th key of the session's map, not the text in the table. With keys A, B and C, row
// 1 gives B, while rows -1 and 3 give an empty string, which callers take as the sign to send
// nothing.
QString CPairControlWindow::AddressOfRow(int nRow) const
{
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    if (!pMaster || nRow < 0)
        return QString();
    const QStringList lstKeys = pMaster->mpData->mmapLocations.keys();
    return nRow < lstKeys.size() ? lstKeys.at(nRow) : QString();
}

// The common end of clicks and drops. The description goes on unchanged in both routes, so its
// exact spelling and the "|" before an address are part of what the receiving side reads.
void CPairControlWindow::SendCollabFile(const QString &strDescription, const QStringList &lstFiles)
{
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    if (!pMaster)
        return;
    CFileTrasfer *pTransfer = CFileTrasfer::OfSession(pMaster);
    if (!pTransfer) {
        CNUVFunc::WriteLog(QStringLiteral("CPCSCFX"), QStringLiteral("NO SESSION"));
        return;
    }
    // The room unit's own user: the unit stores and announces the files
    // itself (it offers nothing to its own account).
    if (pMaster->mbGateway) {
        pTransfer->SharePairFiles(lstFiles, strDescription);
        return;
    }
    // The file goes to a client that must be there to take it, so knowing the admin's address is
    // not enough: it must also be among the present participants. Otherwise the user is told and
    // none of the files is queued.
    const QString strAdmin = pMaster->mpData->GetT7AdminJid();
    if (strAdmin.isEmpty() || !pMaster->mpData->mmapParticipants.contains(strAdmin)) {
        CNUVFunc::WriteLog(QStringLiteral("CPCSCFX"), QStringLiteral("NO UNIT"));
        if (mpMainWindow)
            mpMainWindow->ShowErrorWindow(tr("The room unit is not online; the file was not sent."), 3);
        return;
    }
    // Each file becomes a transfer of its own with the same description, unlike the gateway route,
    // which hands over the whole list in one call.
    for (const QString &strFile : lstFiles)
        pTransfer->FileToSend(strAdmin, strFile, strDescription);
}

// Cancelling the dialog gives an empty list, and callers then send nothing.
QStringList CPairControlWindow::RetriveFileNames()
{
    return QFileDialog::getOpenFileNames(this, tr("Select files to open"), QString(), QString());
}

// Turns the answer into the first part of the description; the caller adds "|" and the address. An
// answer other than Yes or Yes To All, such as Cancel, gives an empty string, which callers must
// take as a stop.
QString CPairControlWindow::CheckForDesForFileTransferPaired()
{
    const QString strBrand = mpMainWindow ? mpMainWindow->ApplicationName() : QString();
    const int nAnswer = AlertBox::askFileQuestion(
        {tr("ALERT"),
         tr("Press 'Yes' to open file on particular gateway \nPress 'Yes To All' to share file with all the "
            "users of particular gateway,this file will not be open at ")
             + strBrand + tr("display. \nPress 'Cancel' to cancel the process."),
         QStringLiteral("PairModeQuestion"),
         AlertBox::Placed | AlertBox::Information | AlertBox::Picture | AlertBox::AddOnTop, tr("Yes"), tr("YesToAll"),
         tr("Cancel")});
    if (nAnswer == QMessageBox::Yes) {
        CNUVFunc::WriteLog(QStringLiteral("CPCCHFDI"), QStringLiteral("YS"));
        return QStringLiteral("PairOpenSelected");
    }
    if (nAnswer == QMessageBox::YesToAll) {
        CNUVFunc::WriteLog(QStringLiteral("CPCCHFDI"), QStringLiteral("YAS"));
        return QStringLiteral("PairOpenSelectedAll");
    }
    return QString();
}

void CPairControlWindow::OnSlotcellClicked(int nRow, int nColumn)
{
    OnTblWidgetRowClicked(nRow, nColumn);
}

// Asks for the mode first and the files second, and a cancel at either step ends it. The address
// is copied before the two dialogs open, so a list that changes while they are up does not shift
// the target. Clicking the row of unit B and answering Yes gives "PairOpenSelected|B". The column
// is merely logged: a click on the picture does the same as one on the name.
void CPairControlWindow::OnTblWidgetRowClicked(int nRow, int nColumn)
{
    CNUVFunc::WriteLog(QStringLiteral("CPCSCC"), QString::number(nRow) + QStringLiteral("---") + QString::number(nColumn));
    // A row the list no longer holds sends nothing.
    const QString strAddress = AddressOfRow(nRow);
    if (strAddress.isEmpty())
        return;
    const QString strMode = CheckForDesForFileTransferPaired();
    if (strMode.isEmpty())
        return;
    const QStringList lstFiles = RetriveFileNames();
    if (!lstFiles.isEmpty())
        SendCollabFile(strMode + QLatin1Char('|') + strAddress, lstFiles);
}

// The description carries no address here, as no single unit is meant; the same holds for
// OnSlotbtnAllPatClicked. Dropping files on either button yields the same two strings in
// dropEvent, so change them in both places.
void CPairControlWindow::OnSlotbtnAllT7Clicked()
{
    const QStringList lstFiles = RetriveFileNames();
    if (!lstFiles.isEmpty())
        SendCollabFile(QStringLiteral("PairOpenOnly"), lstFiles);
}

void CPairControlWindow::OnSlotbtnAllPatClicked()
{
    const QStringList lstFiles = RetriveFileNames();
    if (!lstFiles.isEmpty())
        SendCollabFile(QStringLiteral("PairOpenAll"), lstFiles);
}

// Any answer but Yes leaves the pairing untouched. After a Yes the animation is hidden in each
// case, even when there is no master or the pairing master is not present.
void CPairControlWindow::OnSlotbtnStopPairClicked()
{
    QMessageBox oBox;
    placeBox(oBox);
    oBox.setObjectName(QStringLiteral("StopPairQuestion"));
    oBox.setText(tr("Do you want to stop pairing?"));
    AlertBox::setButtons(oBox, {{QMessageBox::Yes, tr("Yes")}, {QMessageBox::Cancel, tr("Cancel")}},
                         QMessageBox::Yes);
    if (oBox.exec() != QMessageBox::Yes)
        return;
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    if (pMaster) {
        const QString strMaster = pMaster->mpData->GetT7MasterJid();
        // Both the message and the closing on this side depend on the pairing master being among
        // the participants. The login is checked apart, so this side closes even if no message can
        // be sent.
        if (!strMaster.isEmpty() && pMaster->mpData->mmapParticipants.contains(strMaster)) {
            if (pMaster->mpLogin)
                pMaster->mpLogin->NUVSendMessage(QStringLiteral("PassCodeClose"), QStringLiteral("Command"), strMaster);
            pMaster->OnPairingCloseRecive(QString(), QString(), false);
        }
    }
    if (mpMainWindow)
        mpMainWindow->HideAnimation(false);
}

// Accepts whatever is dragged in, without a look at its content; dropEvent does the sorting.
void CPairControlWindow::dragEnterEvent(QDragEnterEvent *pEvent)
{
    pEvent->acceptProposedAction();
}

// Works in two passes: the first sorts the dropped addresses into local files and links, the
// second derives the description from the place of the drop. The place matters to files alone, as
// links have already gone out by then.
void CPairControlWindow::dropEvent(QDropEvent *pEvent)
{
    CNUVFunc::WriteLog(QStringLiteral("CPCWDE"), QStringLiteral("DPE"));
    CNUVMaster *pMaster = mpMainWindow ? mpMainWindow->Master() : nullptr;
    QString strDescription;
    QStringList lstFiles;
    const QList<QUrl> lstUrls = DroppedUrls(pEvent, QStringLiteral("CPCWDE"));
    if (lstUrls.isEmpty())
        return;
    for (const QUrl &oUrl : lstUrls) {
        if (oUrl.scheme() == QLatin1String("file")) {
            lstFiles << oUrl.toLocalFile();
            CNUVFunc::WriteLog(QStringLiteral("CPCWDE"), QStringLiteral("PA"));
            continue;
        }
        // A link is sent at once as a message text to the unit's admin, if that client is present.
        // It needs no description and is not added to the file list.
        if (pMaster && pMaster->mpLogin) {
            const QString strAdmin = pMaster->mpData->GetT7AdminJid();
            if (!strAdmin.isEmpty() && pMaster->mpData->mmapParticipants.contains(strAdmin))
                pMaster->mpLogin->NUVSendMessage(oUrl.toString(), QString(), strAdmin);
        }
        CNUVFunc::WriteLog(QStringLiteral("CPCWDEI"), QStringLiteral("HTP"));
    }
    // Button geometries are in their area's coordinates.
    const QPoint oAt = pEvent->pos();
    // A drop at (30, 50) in the panel is (20, 50) in the button area. That lies within the second
    // button, which spans 45 to 79 in height, so the files get "PairOpenAll".
    const QPoint oInButtons = oAt - mWidgetButtons->pos();
    if (mbtnAllT7->geometry().contains(oInButtons)) {
        strDescription = QStringLiteral("PairOpenOnly");
        CNUVFunc::WriteLog(QStringLiteral("CPCWDEI"), QStringLiteral("POO"));
    } else if (mbtnAllPat->geometry().contains(oInButtons)) {
        strDescription = QStringLiteral("PairOpenAll");
        CNUVFunc::WriteLog(QStringLiteral("CPCWDEI"), QStringLiteral("POA"));
    } else if (mcTblWidgetCollabList->geometry().contains(oAt)) {
        const int nCount = mcTblWidgetCollabList->rowCount();
        CNUVFunc::WriteLog(QStringLiteral("CPCWDEI"), QString::number(nCount));
        int nRow = mcTblWidgetCollabList->rowAt(oAt.y() - 50);
        if (nRow == -1)
            nRow = nCount;
        // An index outside the paired units sends nothing (an empty list,
        // or a list that changed since the table was filled).
        const QString strAddress = AddressOfRow(nRow - 1);
        if (!strAddress.isEmpty()) {
            const QString strMode = CheckForDesForFileTransferPaired();
            if (!strMode.isEmpty())
                strDescription = strMode + QLatin1Char('|') + strAddress;
        }
    }
    // The description stays empty when the drop hit neither a button nor a listed unit, or when
    // the question was cancelled; the files are then left alone.
    if (!lstFiles.isEmpty() && !strDescription.isEmpty())
        SendCollabFile(strDescription, lstFiles);
    pEvent->accept();
}
