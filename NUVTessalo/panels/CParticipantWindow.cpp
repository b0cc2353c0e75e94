// The participant list: its form, the table fill from the engine's
// participant map and the per-member actions of the display, control and
// chat cells, the logout and pair buttons.
#include "CParticipantWindow.h"

#include "CChat.h"
#include "CChatWindow.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CPartCall.h"
#include "Delegate.h"
#include "PanelSupport.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

namespace {

// Sizes the width table, the header table and the table widget together. The cells are addressed
// by plain column numbers elsewhere, so a new or moved column also means changing the fill, the
// click switch and the reads of columns 1 and 9.
const int knColumns = 10;
// Milliseconds during which takeGuard refuses a further display or control action.
const int knGuardMs = 250;
// Columns 0 to 5 add up to 50 + 210 + 65 + 70 + 64 + 65 = 524, which just fits the 525 pixels of
// the table. Column 6 starts at 524 and so lies outside the view, and columns 7 to 9 are hidden.
const int kaWidths[knColumns] = {50, 210, 65, 70, 64, 65, 55, 55, 55, 55};

// Makes one heading above the table, owned by pParent. The font and colour set here are only
// starting values: the constructor gives all five headings a smaller font, and loadStyleSheet
// replaces their sheet.
QLabel *headingLabel(QWidget *pParent, const char *pszName, const QRect &cRect, const QString &strText)
{
    QLabel *pLabel = new QLabel(pParent);
    pLabel->setObjectName(QString::fromLatin1(pszName));
    pLabel->setGeometry(cRect);
    QFont oFont(QStringLiteral("Verdana"));
    oFont.setPointSize(10);
    pLabel->setFont(oFont);
    pLabel->setStyleSheet(QStringLiteral("color: rgb(62, 146, 206);"));
    pLabel->setText(strText);
    return pLabel;
}

QFrame *line(QWidget *pParent, const char *pszName, const QRect &cRect)
{
    QFrame *pLine = new QFrame(pParent);
    pLine->setObjectName(QString::fromLatin1(pszName));
    pLine->setGeometry(cRect);
    pLine->setStyleSheet(QStringLiteral("color: rgb(212, 212, 212);\n"));
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    return pLine;
}

// Returns an item even for an empty icon name. The cell must exist, because setMouseOver and
// disableMouseOver stop at the first missing item of a row. The table takes ownership once the
// item is set.
QTableWidgetItem *iconItem(const QString &strIcon)
{
    QTableWidgetItem *pItem = new QTableWidgetItem;
    if (!strIcon.isEmpty())
        PanelSupport::setItemIcon(pItem, strIcon);
    return pItem;
}

} // namespace

CParticipantWindow::CParticipantWindow(QWidget *pParent, CMainWindow *pMainWindow)
    : QWidget(nullptr)
{
    // Creates all child widgets, so it has to run before anything below touches a label, the table
    // or a button.
    setupForm();
    QFont oSmall = QApplication::font();
    oSmall.setPixelSize(10);
    for (QLabel *pLabel : {mlblChat, mlblDisplayControl, mlblDisplayStatus, mlblFileTransfer, mlblParticipantName})
        pLabel->setFont(oSmall);
    QFont oVersion = QApplication::font();
    oVersion.setPixelSize(8);
    mLabelVersion->setFont(oVersion);

    // Must be set before the calls that follow: loadStyleSheet takes its sheet from the main
    // window, and master() returns null without it, which would leave the pair button hidden and
    // the table empty.
    pmMainWindow = pMainWindow;
    loadStyleSheet();
    setWindowTitle(tr("PARTICIPANT"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    setParent(pParent);
    mLabelVersion->setText(CMainWindow::VersionText());
    mnCurrentRow = -1;
    // Neither flag makes the widget a window of its own, so with a parent it stays embedded in it.
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);

    SetPairingDetails();
    // CreateMenu adds the actions made here, so the order of these two calls matters.
    CreateAction();
    CreateMenu();
    CNUVMaster *pMaster = master();
    // Only the unit's own client fills the control column with icons, so its heading is hidden on
    // the others.
    mlblDisplayControl->setVisible(pMaster && pMaster->mbGateway);

    mnHoverRow = -1;
    // FillParticipnatTable sets this delegate on the table again at every fill, so it must exist
    // before the first fill below.
    pmDelegate = new Delegate(this);
    mcTblWidgetParticipantList->setItemDelegate(pmDelegate);
    mcTblWidgetParticipantList->setShowGrid(false);
    mcTblWidgetParticipantList->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Keeps the table in step with the room. The unique flag stops a second connection of the same
    // signal and slot, which would fill the table twice for one change.
    if (pMaster)
        connect(pMaster, &CNUVMaster::UpdateParticipantTable, this, &CParticipantWindow::OnSlotUpdateParticipantTable,
                Qt::UniqueConnection);

    SetSelfDetailsOnView();
    FillParticipnatTable();
    // Hidden columns still hold data. Column 9 carries the member's jid, which the actions read
    // through cellText, so hiding it is fine but removing it would break them.
    for (int nColumn : {7, 8, 9})
        mcTblWidgetParticipantList->hideColumn(nColumn);
    for (int nColumn = 0; nColumn < knColumns; ++nColumn)
        mcTblWidgetParticipantList->setColumnWidth(nColumn, kaWidths[nColumn]);
    mcTblWidgetParticipantList->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    connect(mcTblWidgetParticipantList, &QTableWidget::itemClicked, this,
            &CParticipantWindow::SlotTableWidgetItemClicked);
    connect(mbtnLogout, &QPushButton::clicked, this, &CParticipantWindow::onSlotLogoutClicked);
    connect(mbtnPair, &QPushButton::clicked, this, &CParticipantWindow::OnSlotPairBtnClicked);
    mbBusy = false;
}

CParticipantWindow::~CParticipantWindow() = default;

void CParticipantWindow::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CParticipantWindow"));
    // The parts are placed by hand inside 544 x 514. The own-details area covers y 2 to 142, the
    // table starts at 144 and ends at 504, and both begin at x 10 with a width of 525.
    resize(544, 514);
    setAcceptDrops(true);
    setWindowTitle(tr("ParticipantWindow"));

    mcTblWidgetParticipantList = new QTableWidget(this);
    mcTblWidgetParticipantList->setObjectName(QStringLiteral("mcTblWidgetParticipantList"));
    mcTblWidgetParticipantList->setColumnCount(knColumns);
    // The macro only marks the texts for the translation tools and leaves them in the source
    // language. The loop below translates them with tr(), whose context is this class, so the
    // context named here must stay the class name.
    static const char *const s_aHeaders[knColumns] = {
        QT_TRANSLATE_NOOP("CParticipantWindow", "Image"), QT_TRANSLATE_NOOP("CParticipantWindow", "Participant Name"),
        QT_TRANSLATE_NOOP("CParticipantWindow", "DisplayControl"), QT_TRANSLATE_NOOP("CParticipantWindow", "Status"),
        QT_TRANSLATE_NOOP("CParticipantWindow", "Chat"), QT_TRANSLATE_NOOP("CParticipantWindow", "File Transfer"),
        QT_TRANSLATE_NOOP("CParticipantWindow", "Share Screen"), QT_TRANSLATE_NOOP("CParticipantWindow", "Profile"),
        QT_TRANSLATE_NOOP("CParticipantWindow", "More"), QT_TRANSLATE_NOOP("CParticipantWindow", "ParticipantJid")};
    QStringList lstHeaders;
    for (const char *pszHeader : s_aHeaders)
        lstHeaders << tr(pszHeader);
    mcTblWidgetParticipantList->setHorizontalHeaderLabels(lstHeaders);
    mcTblWidgetParticipantList->setGeometry(10, 144, 525, 361);
    mcTblWidgetParticipantList->setMaximumSize(525, 361);
    // A starting value only: loadStyleSheet replaces it, as it does for the name, room, version
    // and logout widgets. A lasting colour belongs in the sheet that function loads.
    mcTblWidgetParticipantList->setStyleSheet(QStringLiteral(
        "color: rgb(158, 158, 158);\nselection-color: rgb(255, 255, 255);\nselection-background-color: rgb(230, 230, 230);\n"));
    mcTblWidgetParticipantList->setFrameShape(QFrame::NoFrame);
    mcTblWidgetParticipantList->setFocusPolicy(Qt::NoFocus);
    mcTblWidgetParticipantList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mcTblWidgetParticipantList->setAutoScroll(false);
    mcTblWidgetParticipantList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mcTblWidgetParticipantList->setDragDropMode(QAbstractItemView::NoDragDrop);
    mcTblWidgetParticipantList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mcTblWidgetParticipantList->setIconSize(QSize(32, 32));
    mcTblWidgetParticipantList->setTextElideMode(Qt::ElideMiddle);
    // Both headers are hidden, so the labels created below in mWidgetMyself serve as the visible
    // column headings.
    mcTblWidgetParticipantList->horizontalHeader()->hide();
    mcTblWidgetParticipantList->verticalHeader()->hide();

    mWidgetMyself = new QWidget(this);
    mWidgetMyself->setObjectName(QStringLiteral("mWidgetMyself"));
    mWidgetMyself->setGeometry(10, 2, 525, 141);
    QPalette oPalette = mWidgetMyself->palette();
    // All three colour groups are set so that the area stays white when the window loses focus or
    // is disabled.
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        oPalette.setColor(eGroup, QPalette::Base, Qt::white);
        oPalette.setColor(eGroup, QPalette::Window, Qt::white);
    }
    mWidgetMyself->setPalette(oPalette);
    // A child widget does not paint its own background by default, so without this the white
    // palette would not show.
    mWidgetMyself->setAutoFillBackground(true);
    mHorizonatline = line(mWidgetMyself, "mHorizonatline", QRect(1, 95, 523, 3));
    mlabelIcon = new QLabel(mWidgetMyself);
    mlabelIcon->setObjectName(QStringLiteral("mlabelIcon"));
    mlabelIcon->setGeometry(10, 10, 78, 78);
    mlabelIcon->setPixmap(QPixmap(QStringLiteral(":/l/bigsmile.png")));
    mlabelIcon->setScaledContents(false);
    mlabelIcon->setTextInteractionFlags(Qt::NoTextInteraction);
    mlblName = new QLabel(mWidgetMyself);
    mlblName->setObjectName(QStringLiteral("mlblName"));
    mlblName->setGeometry(100, 14, 231, 20);
    mlblName->setStyleSheet(QStringLiteral("color: rgb(27, 127, 197);"));
    mlblRoom = new QLabel(mWidgetMyself);
    mlblRoom->setObjectName(QStringLiteral("mlblRoom"));
    mlblRoom->setGeometry(100, 40, 295, 13);
    mlblRoom->setStyleSheet(QStringLiteral("color: rgb(158, 158, 158);"));
    mbtnLogout = new QPushButton(mWidgetMyself);
    mbtnLogout->setObjectName(QStringLiteral("mbtnLogout"));
    mbtnLogout->setGeometry(100, 67, 81, 25);
    mbtnLogout->setStyleSheet(QStringLiteral("background-color:rgb(27,127,197);\ncolor:rgb(255, 255, 255);"));
    mbtnLogout->setText(tr("Logout"));
    mHorizonatline_2 = line(mWidgetMyself, "mHorizonatline_2", QRect(1, 136, 522, 3));
    // This label overlaps mlblRoom: it begins at y 50, while the room label runs from 40 to 52.
    // SetSelfDetailsOnView hides it for that client, and showing it again means moving one of
    // them.
    mlblRoomId = new QLabel(mWidgetMyself);
    mlblRoomId->setObjectName(QStringLiteral("mlblRoomId"));
    mlblRoomId->setGeometry(100, 50, 295, 13);
    mlblRoomId->setStyleSheet(QStringLiteral("color: rgb(158, 158, 158);"));
    mlblParticipantName = headingLabel(mWidgetMyself, "mlblParticipantName", QRect(20, 106, 111, 25),
                                       tr("Participant Name"));
    // The headings are placed by hand over the table columns, and both parents begin at the same
    // x. The chat column, for instance, covers 395 to 458 and its heading 380 to 440. After a
    // change in kaWidths these rectangles have to be adjusted too.
    mlblDisplayControl = headingLabel(mWidgetMyself, "mlblDisplayControl", QRect(250, 96, 50, 40),
                                      tr("Display Control"));
    mlblDisplayStatus = headingLabel(mWidgetMyself, "mlblDisplayStatus", QRect(314, 96, 51, 40), tr("Display Status"));
    mlblChat = headingLabel(mWidgetMyself, "mlblChat", QRect(380, 96, 61, 40), tr("Chat Selected"));
    mlblFileTransfer = headingLabel(mWidgetMyself, "mlblFileTransfer", QRect(450, 96, 71, 40), tr("File Share"));
    for (QLabel *pLabel : {mlblDisplayControl, mlblDisplayStatus, mlblChat, mlblFileTransfer}) {
        pLabel->setAlignment(Qt::AlignCenter);
        pLabel->setWordWrap(true);
    }
    mLabelVersion = new QLabel(mWidgetMyself);
    mLabelVersion->setObjectName(QStringLiteral("mLabelVersion"));
    mLabelVersion->setGeometry(430, 0, 91, 20);
    mLabelVersion->setStyleSheet(QStringLiteral("color: rgb(27, 127, 197);"));
    mbtnPair = new QPushButton(mWidgetMyself);
    mbtnPair->setObjectName(QStringLiteral("mbtnPair"));
    mbtnPair->setGeometry(460, 40, 50, 50);
    mbtnPair->setIcon(QIcon(QStringLiteral(":/l/pairingactive.png")));
    mbtnPair->setIconSize(QSize(50, 50));
    mbtnPair->setFlat(true);
}

// Gives null when there is no main window, and the methods here test for that before using the
// result.
CNUVMaster *CParticipantWindow::master() const
{
    return pmMainWindow ? pmMainWindow->Master() : nullptr;
}

void CParticipantWindow::loadStyleSheet()
{
    // Without a main window the sheet is empty, and setting it clears the colours from setupForm.
    const QString strSheet = pmMainWindow ? pmMainWindow->StyleLoader().LoadParticipantWindowCss() : QString();
    // The element type is spelled out because the pointers have different classes, from which a
    // plain braced list could not deduce one. The scroll bar is listed as a widget of its own.
    for (QWidget *pWidget : std::initializer_list<QWidget *>{
             mlblChat, mlblDisplayControl, mlblDisplayStatus, mlblName, mlblParticipantName, mlblFileTransfer,
             mLabelVersion, mlblRoom, mbtnLogout, mcTblWidgetParticipantList,
             mcTblWidgetParticipantList->verticalScrollBar()})
        pWidget->setStyleSheet(strSheet);
    mcTblWidgetParticipantList->show();
}

void CParticipantWindow::SetSelfDetailsOnView()
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    mlblName->setText(CNUVFunc::Decryption(pMaster->mpData->mstrUserName, false));
    // The room unit's own client logs in to the unit's address; its room's
    // name is the one the room display shows.
    const QString strRoom = pMaster->mbGateway && pmMainWindow ? pmMainWindow->UnitRoomName() : pMaster->mstrLocation;
    mlblRoom->setText(tr("Room Name: ") + strRoom);
    mlblRoomId->hide();
}

void CParticipantWindow::SetPairingDetails()
{
    CNUVMaster *pMaster = master();
    // The button shows only while a pairing jid is stored. Visibility is worked out once per call,
    // so this has to run again after the jid changes.
    mbtnPair->setVisible(pMaster && !pMaster->mpData->GetPairingJid().isEmpty());
}

// Only shows headings and hides none. The control heading keeps its limit to the unit's client, as
// in the constructor.
void CParticipantWindow::SetParticiapntLabels()
{
    mlblChat->show();
    mlblFileTransfer->show();
    CNUVMaster *pMaster = master();
    if (pMaster && pMaster->mbGateway)
        mlblDisplayControl->show();
}

// ------------------------------------------------------------ table

void CParticipantWindow::FillParticipnatTable()
{
    CNUVMaster *pMaster = master();
    QTableWidget *pTable = mcTblWidgetParticipantList;
    // Deletes every item, so no item pointer may be kept across a fill. Callers that need a cell's
    // text afterwards have to copy it first, as ChatClicked does.
    pTable->clearContents();
    if (!pMaster) {
        pTable->setRowCount(0);
        return;
    }
    // The rows follow the order of the map, which sorts by jid and not by name. A member who joins
    // can shift the rows below, so a row number identifies a member only until the next fill; the
    // jid is the lasting key.
    const QMap<QString, participantDetails> &mapMembers = pMaster->mpData->mmapParticipants;
    pTable->setRowCount(mapMembers.size());
    pTable->setItemDelegate(pmDelegate);
    const bool bGateway = pMaster->mbGateway;
    int nRow = 0;
    for (auto it = mapMembers.constBegin(); it != mapMembers.constEnd(); ++it, ++nRow) {
        const participantDetails &oRecord = it.value();
        pTable->setRowHeight(nRow, 50);
        pTable->setItem(nRow, 0, iconItem(QStringLiteral(":/l/smily.png")));
        pTable->setItem(nRow, 1, new QTableWidgetItem(oRecord.mstrUserName));
        QString strControl;
        QString strStatus;
        // State 0 draws the active display icon, 1 the presenting one and 2 the waiting one; other
        // values leave the cell blank. Only state 1 chooses a control icon, so a member in state 1
        // with mnControl 1 shows both the presenting and the control-on picture.
        switch (oRecord.mnState) {
        case 0:
            strStatus = QStringLiteral(":/l/displaySmallActive");
            break;
        case 1:
            strControl = oRecord.mnControl == 1 ? QStringLiteral(":/l/displaycontrol_small_on")
                                                : QStringLiteral(":/l/displaycontrol_small");
            strStatus = QStringLiteral(":/l/PRESENT-ON_small");
            break;
        case 2:
            strStatus = QStringLiteral(":/l/displaySmallWaiting");
            break;
        default:
            break;
        }
        // Other clients get an empty cell here, matching their hidden heading.
        pTable->setItem(nRow, 2, iconItem(bGateway ? strControl : QString()));
        pTable->setItem(nRow, 3, iconItem(strStatus));
        pTable->setItem(nRow, 4, iconItem(oRecord.mnUnreadChat == 1 ? QStringLiteral(":/l/chatsmallActiveOn")
                                                                    : QStringLiteral(":/l/chatsmallActive")));
        pTable->setItem(nRow, 5, iconItem(oRecord.mnNewFile == 1 ? QStringLiteral(":/l/filetransferactivenew")
                                                                 : QStringLiteral(":/l/filetransferactive")));
        // Columns 6 and 8 get empty items so that every row has all ten cells, which the
        // highlighting relies on.
        pTable->setItem(nRow, 6, new QTableWidgetItem);
        QString strProfile;
        // Groups other than 4 and 9 leave the text empty. It goes into a hidden column;
        // showDesktopNow tests the number in the record, not this word.
        if (oRecord.mnGroupId == 4)
            strProfile = QStringLiteral("Staff");
        else if (oRecord.mnGroupId == 9)
            strProfile = QStringLiteral("participant");
        pTable->setItem(nRow, 7, new QTableWidgetItem(strProfile));
        pTable->setItem(nRow, 8, new QTableWidgetItem);
        // Stores the map key, which links a clicked row back to its record.
        pTable->setItem(nRow, 9, new QTableWidgetItem(it.key()));
    }
    // A rebuilt table has no highlighted row.
    mnHoverRow = -1;
}

void CParticipantWindow::OnSlotUpdateParticipantTable(bool bAdded)
{
    CNUVMaster *pMaster = master();
    if (!bAdded && pMaster) {
        // The row of the member who left is found by the jid in column 9. The key is unique, so
        // the search ends after one removal, which also avoids walking on over shifted row
        // numbers.
        const QString strGone = pMaster->GetIdToRemove();
        for (int nRow = 0; nRow < mcTblWidgetParticipantList->rowCount(); ++nRow)
            if (cellText(nRow, 9) == strGone) {
                mcTblWidgetParticipantList->removeRow(nRow);
                break;
            }
    }
    // The final list comes from the map, so a member still in the map appears again even if the
    // row was removed above.
    FillParticipnatTable();
}

void CParticipantWindow::setMouseOver(int nRow, int, int)
{
    // Staying on the same row needs no repaint. Otherwise the new row is coloured first, then the
    // old one is cleared, and only then is the number stored. Moving from row 2 to row 5 greys row
    // 5, whitens row 2 and leaves mnHoverRow at 5.
    if (nRow == mnHoverRow)
        return;
    QTableWidget *pTable = mcTblWidgetParticipantList;
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn) {
        QTableWidgetItem *pItem = pTable->item(nRow, nColumn);
        if (!pItem)
            return;
        pItem->setBackground(QColor(242, 242, 242));
    }
    // disableMouseOver works on mnHoverRow, which must still hold the old row here. Storing the
    // new number earlier would wipe the highlight just painted.
    if (mnHoverRow != -1)
        disableMouseOver();
    mnHoverRow = nRow;
}

// Whitens the row in mnHoverRow but leaves the number for the caller to update. With -1 the table
// finds no item and nothing changes.
void CParticipantWindow::disableMouseOver()
{
    QTableWidget *pTable = mcTblWidgetParticipantList;
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn) {
        QTableWidgetItem *pItem = pTable->item(mnHoverRow, nColumn);
        if (!pItem)
            return;
        pItem->setBackground(QColor(QStringLiteral("white")));
    }
}

void CParticipantWindow::mouseMoveEvent(QMouseEvent *pEvent)
{
    QWidget::mouseMoveEvent(pEvent);
}

// A missing cell, including any in row -1, gives an empty string, so callers need no test of their
// own for it.
QString CParticipantWindow::cellText(int nRow, int nColumn) const
{
    const QTableWidgetItem *pItem = mcTblWidgetParticipantList->item(nRow, nColumn);
    return pItem ? pItem->text() : QString();
}

// Returns a copy, so changes to it do not reach the map. value() gives a default record for an
// unknown jid without inserting one, whereas operator[] on the map would add an empty member.
participantDetails CParticipantWindow::recordOf(const QString &strJid) const
{
    CNUVMaster *pMaster = master();
    return pMaster ? pMaster->mpData->mmapParticipants.value(strJid) : participantDetails();
}

void CParticipantWindow::notice(const QString &strText)
{
    if (pmMainWindow)
        pmMainWindow->ShowErrorWindow(strText, 3);
}

void CParticipantWindow::SlotTableWidgetItemClicked(QTableWidgetItem *pItem)
{
    if (!pItem)
        return;
    // The row is kept as a number because the item itself may be deleted by a refill during the
    // action. An item that is no longer in a table gives -1, and no action runs.
    const int nRow = pItem->tableWidget() ? pItem->row() : -1;
    // Must be stored before the switch, since showDesktopNow takes no row argument and reads this
    // field. It does so because a menu action can start it as well.
    mnCurrentRow = nRow;
    CheckForShareScreen();
    if (nRow < 0)
        return;
    switch (pItem->column()) {
    case 2:
        onControlClicked(nRow, 2);
        break;
    case 3:
        showDesktopNow();
        break;
    case 4:
        ChatClicked(nRow, 4);
        break;
    case 5:
        FillTransferCllicked(nRow, 5);
        break;
    default:
        break;
    }
}

// ------------------------------------------------------------ actions

bool CParticipantWindow::takeGuard()
{
    if (mbBusy)
        return false;
    mbBusy = true;
    QTimer::singleShot(knGuardMs, this, &CParticipantWindow::SlotSetButtonValue);
    return true;
}

void CParticipantWindow::SlotSetButtonValue()
{
    mbBusy = false;
}

// Sends a command word to one member. Without a master or a login object nothing is sent and the
// caller is not told.
void CParticipantWindow::send(const QString &strWord, const QString &strJid)
{
    CNUVMaster *pMaster = master();
    if (pMaster && pMaster->mpLogin)
        pMaster->mpLogin->NUVSendMessage(strWord, QStringLiteral("Command"), strJid);
}

void CParticipantWindow::showDesktopNow()
{
    if (!takeGuard() || mnCurrentRow == -1)
        return;
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    const CNUVData *pData = pMaster->mpData.data();
    const QString strJid = cellText(mnCurrentRow, 9);
    const QString strName = cellText(mnCurrentRow, 1).trimmed();
    const participantDetails oRecord = recordOf(strJid);
    // The unit's own client commands the member directly and is done after this block. The unit's
    // own row is excluded and falls to the next test, which returns without sending anything.
    if (pMaster->mbGateway && !pData->IsThisAppMaster(strName)) {
        if (oRecord.mnState == 0 || oRecord.mnState == 2) {
            // The condition joins both tests before the choice is made. In present mode a member
            // of group 4 receives PresentRequest; a member of another group, or anyone outside
            // present mode, receives Present.
            send(pMaster->CheckForPresentMode() && oRecord.mnGroupId == 4 ? QStringLiteral("PresentRequest")
                                                                          : QStringLiteral("Present"),
                 strJid);
        } else {
            // A presenter whose desktop is controlled ends the control first.
            if (oRecord.mnControl == 1)
                send(QStringLiteral("GrantControl"), strJid);
            send(QStringLiteral("PresentStop"), strJid);
        }
        return;
    }
    if (pData->IsThisAppAdmin(strName) || pData->IsThisAppMaster(strName))
        return;
    // A member who left since the table was filled is not asked for.
    if (pData->mstrGroupId == QLatin1String("4") && pMaster->mnLoginType == 2
        && pData->mmapParticipants.contains(strJid))
        pMaster->GrantDisplay(strJid, QStringLiteral("GrantDisplay"));
}

void CParticipantWindow::onControlClicked(int nRow, int)
{
    if (!takeGuard())
        return;
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    const QString strJid = cellText(nRow, 9);
    const participantDetails oRecord = recordOf(strJid);
    // These two resources are refused before anything is sent. The notice appears on every client,
    // because the test for the unit's client comes only afterwards.
    if (oRecord.mstrResource == QLatin1String("Tablet") || oRecord.mstrResource == QLatin1String("iPad")) {
        notice(tr("This feature is not supported by this user"));
        return;
    }
    // Only a member in state 1 can be controlled, and only from the unit's client. The same word
    // goes out whether mnControl is 0 or 1, and showDesktopNow also uses it to end control.
    if (pMaster->mbGateway && oRecord.mnState == 1)
        send(QStringLiteral("GrantControl"), strJid);
}

void CParticipantWindow::ChatClicked(int nRow, int)
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return;
    // Both texts are copied before the refill below, which deletes the clicked row's items.
    const QString strName = cellText(nRow, 1);
    const QString strJid = cellText(nRow, 9);
    // The mark is kept only for a member still in the room (a member who left
    // meanwhile would come back as an empty row).
    auto it = pMaster->mpData->mmapParticipants.find(strJid);
    // Writes to the record in the map through the iterator, so the refill that follows draws the
    // "On" chat icon for this member. Setting it on the copy from recordOf would have no effect.
    if (it != pMaster->mpData->mmapParticipants.end())
        it->mnUnreadChat = 1;
    FillParticipnatTable();
    // The chat object is created at the first chat and then reused, so the current partner set
    // below always has a place to go.
    if (!pMaster->mpChat)
        pMaster->mpChat = new CChat(pMaster);
    pMaster->mpChat->mstrCurrentPat = strName;
    // The chat panel is opened before it is looked up. If the lookup still finds none, or a widget
    // of another class, the cast gives null and no chat is started.
    pmMainWindow->OnChatClicked(true);
    if (CChatWindow *pChat = qobject_cast<CChatWindow *>(pmMainWindow->SidePanel(QStringLiteral("Chat_Window"))))
        pChat->StartChatWith(strName, strJid, true);
}

void CParticipantWindow::onSlotLogoutClicked()
{
    if (CNUVMaster *pMaster = master())
        pMaster->SendPresenceAtlogOut(1);
}

void CParticipantWindow::OnSlotPairBtnClicked()
{
    if (pmMainWindow)
        pmMainWindow->OnPairControlClicked();
}

void CParticipantWindow::CreateAction()
{
    // Each action has this panel as its parent and is also held by a smart pointer member. That
    // does not delete it twice: members are destroyed before the QObject base, and a deleted
    // action leaves its parent's child list.
    pmActionChat.reset(new QAction(QIcon(QStringLiteral(":/l/CHAT.png")), tr("Chat"), this));
    pmActionShowDesktop.reset(new QAction(QIcon(QStringLiteral(":/l/PRESENT-ON_small.png")), tr("Show Desktop"), this));
    connect(pmActionShowDesktop.data(), &QAction::triggered, this, &CParticipantWindow::showDesktopNow);
    pmActionShareScreen.reset(new QAction(QIcon(QStringLiteral(":/l/SCREENSHARE.png")), tr("Share Screen"), this));
    connect(pmActionShareScreen.data(), &QAction::triggered, this, &CParticipantWindow::shareScreen);
    pmActionSendFile.reset(new QAction(QIcon(QStringLiteral(":/l/FILETRANSFER.png")), tr("Send File"), this));
}

// The menu is built for a hover or key source that may offer it; nothing in
// the panel opens it.
void CParticipantWindow::CreateMenu()
{
    pmMenu = new QMenu(mcTblWidgetParticipantList);
    pmMenu->setStyleSheet(QStringLiteral("QMenu::item:selected {\tbackground-color: rgba(40, 126, 210, 255); }"));
    pmMenu->addAction(pmActionSendFile.data());
    CNUVMaster *pMaster = master();
    // The choice is made once, when the menu is built: the unit's client offers Show Desktop and
    // the others offer Chat in the same place.
    if (pMaster && pMaster->mbGateway)
        pmMenu->addAction(pmActionShowDesktop.data());
    else
        pmMenu->addAction(pmActionChat.data());
    pmMenu->addAction(pmActionShareScreen.data());
}

void CParticipantWindow::PopupMenu(const QModelIndex &oIndex)
{
    // Stores the row for the menu's actions, since showDesktopNow reads mnCurrentRow. An invalid
    // index has row -1, which showDesktopNow refuses.
    mnCurrentRow = oIndex.row();
    CheckForShareScreen();
}
