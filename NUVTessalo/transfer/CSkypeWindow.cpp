/*
 * Runs a side panel that places and answers calls through a bridge, using short text commands with
 * "|" between the fields over one TCP socket. The constructor builds the controls and connects;
 * once the link is up the contact list is requested, and its first arrival triggers a request for
 * the call status. Status replies then drive the call button, the caller label, the call clock and
 * the alert for incoming calls. The call button's accessible name holds the state that decides
 * whether a click starts or ends a call. Volume goes through the master object, not through the
 * bridge.
 */
#include "CSkypeWindow.h"

#include "CMainWindow.h"
#include "CNUVAlertWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"
#include "CScreens.h"
#include "CUnitConfig.h"
#include "CUnitKey.h"
#include "Delegate.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTableWidget>
#include <QTimer>
#include <QXmlStreamReader>

namespace {

const char *const kPanelName = "Skype_Window";
const char *const kWhiteText = "color: rgb(255, 255, 255);";
// Used when the setting call/bridge_port is absent.
const quint16 knDefaultBridgePort = 9979;

// Builds a label that belongs to pParent. The plain text format stays with the label, so later
// setText() calls with bridge data are covered too.
QLabel *plainLabel(QWidget *pParent, const char *pszName, const QString &strText, const QRect &oPlace,
                   const char *pszCss = kWhiteText)
{
    QLabel *pLabel = new QLabel(strText, pParent);
    pLabel->setObjectName(QLatin1String(pszName));
    // Names come from the bridge: shown as text, never as markup.
    pLabel->setTextFormat(Qt::PlainText);
    pLabel->setGeometry(oPlace);
    pLabel->setStyleSheet(QLatin1String(pszCss));
    return pLabel;
}

} // namespace

void CSkypeWindow::RegisterPanel()
{
    // Only a factory is registered here; no panel and no socket exist until the main window calls
    // it. The cast gives the lambda the return type QWidget *.
    CMainWindow::RegisterDefaultSidePanel(QLatin1String(kPanelName), [](QWidget *pArea, CMainWindow *pWindow) {
        return static_cast<QWidget *>(new CSkypeWindow(pArea, pWindow));
    });
}

CSkypeWindow::CSkypeWindow(QWidget *pParent, CMainWindow *pMainWindow)
    : QWidget(pParent)
    , mpMainWindow(pMainWindow)
{
    setObjectName(QStringLiteral("CSkypeWindow"));
    resize(544, 514);
    mcCentralWidget = new QWidget(this);
    mcCentralWidget->setObjectName(QStringLiteral("mcCentralWidget"));
    mcCentralWidget->setGeometry(0, 0, 544, 514);
    mcCentralWidget->setStyleSheet(QStringLiteral("background-color: rgb(62, 146, 206);"));
    mcWidgetBtnsHolder = new QWidget(mcCentralWidget);
    mcWidgetBtnsHolder->setObjectName(QStringLiteral("mcWidgetBtnsHolder"));
    mcWidgetBtnsHolder->setGeometry(0, 0, 544, 150);
    mcPushBtnForVolume = new QPushButton(QIcon(QStringLiteral(":/l/VOLUME.png")), QString(), mcWidgetBtnsHolder);
    mcPushBtnForVolume->setObjectName(QStringLiteral("mcPushBtnForVolume"));
    mcPushBtnForVolume->setFlat(true);
    mcPushBtnForVolume->setGeometry(490, 10, 40, 40);
    mcPushBtnCalling = new QPushButton(QIcon(QStringLiteral(":/l/callbig.png")), QString(), mcWidgetBtnsHolder);
    mcPushBtnCalling->setObjectName(QStringLiteral("mcPushBtnCalling"));
    mcPushBtnCalling->setFlat(true);
    mcPushBtnCalling->setIconSize(QSize(100, 100));
    mcPushBtnCalling->setGeometry(20, 20, 110, 110);
    // This is state, not decoration: SlotSetupOrEndCall compares it, so the first click must find
    // "StartCall" here.
    mcPushBtnCalling->setAccessibleName(QStringLiteral("StartCall"));
    mcPushBtnCallHold = new QPushButton(tr("Hold this call "), mcWidgetBtnsHolder);
    mcPushBtnCallHold->setObjectName(QStringLiteral("mcPushBtnCallHold"));
    mcPushBtnCallHold->setGeometry(150, 110, 120, 25);
    mccomboboxlist = new QComboBox(mcWidgetBtnsHolder);
    mccomboboxlist->setObjectName(QStringLiteral("mccomboboxlist"));
    mccomboboxlist->setGeometry(300, 110, 150, 25);
    mclabelCurrentCall = plainLabel(mcWidgetBtnsHolder, "mclabelCurrentCall", tr("Current Call"), QRect(150, 20, 300, 20));
    mclabelTo = plainLabel(mcWidgetBtnsHolder, "mclabelTo", tr("Caller Name"), QRect(150, 45, 330, 20));
    mclabelTime = plainLabel(mcWidgetBtnsHolder, "mclabelTime", tr("Time"), QRect(150, 70, 200, 20));
    mclabelMyName = plainLabel(mcWidgetBtnsHolder, "mclabelMyName", tr("My Name"), QRect(150, 95, 330, 15));
    mcTblWidgetUsersName = new QTableWidget(mcCentralWidget);
    mcTblWidgetUsersName->setObjectName(QStringLiteral("mcTblWidgetUsersName"));
    mcTblWidgetUsersName->setGeometry(0, 150, 544, 364);
    mcTblWidgetUsersName->setColumnCount(5);
    mcTblWidgetUsersName->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    // Several contacts may be selected at once, which is how a group call is put together;
    // WriteCallCmd reads the selected rows.
    mcTblWidgetUsersName->setSelectionMode(QAbstractItemView::ExtendedSelection);
    mcTblWidgetUsersName->setSelectionBehavior(QAbstractItemView::SelectRows);
    mcTblWidgetUsersName->setIconSize(QSize(32, 32));
    // Created after the table, its sibling, and therefore stacked above it; the message appears
    // over the rows.
    mlabelWait = plainLabel(mcCentralWidget, "mlabelWait", tr("Waiting for list"), QRect(20, 250, 504, 80),
                            "color: rgb(255, 0, 0);");
    mlabelWait->setAlignment(Qt::AlignCenter);
    mcWidgetVolumeBar = new QWidget(mcCentralWidget);
    mcWidgetVolumeBar->setObjectName(QStringLiteral("mcWidgetVolumeBar"));
    mcWidgetVolumeBar->setGeometry(490, 50, 40, 150);
    mcWidgetVolumeBar->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    mcVolumeFrame = new QFrame(mcWidgetVolumeBar);
    mcVolumeFrame->setObjectName(QStringLiteral("mcVolumeFrame"));
    mcVolumeFrame->setGeometry(0, 0, 40, 150);
    mcSliderVolume = new QSlider(Qt::Vertical, mcVolumeFrame);
    mcSliderVolume->setObjectName(QStringLiteral("mcSliderVolume"));
    mcSliderVolume->setGeometry(10, 5, 20, 140);
    mcSliderVolume->setRange(0, 100);

    setWindowTitle(tr("SKYPE"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    QFont oWaitFont(QStringLiteral("Verdhana"));
    oWaitFont.setPixelSize(20);
    mlabelWait->setFont(oWaitFont);
    setWindowFlags(Qt::CustomizeWindowHint | Qt::FramelessWindowHint);
    mcWidgetVolumeBar->hide();
    mcPushBtnCallHold->hide();
    mccomboboxlist->hide();
    // The table doesn't take ownership of a delegate, so the panel is its parent and one instance
    // serves each refill.
    mpDelegate = new Delegate(this);

    mcTblWidgetUsersName->horizontalHeader()->hide();
    mcTblWidgetUsersName->verticalHeader()->hide();
    mcTblWidgetUsersName->setShowGrid(false);
    mcTblWidgetUsersName->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The widths add up to 520 of the table's 544 pixels, which leaves room for the 5 pixel scroll
    // bar.
    const int anWidths[] = {50, 320, 50, 50, 50};
    for (int i = 0; i < 5; ++i)
        mcTblWidgetUsersName->setColumnWidth(i, anWidths[i]);
    mcTblWidgetUsersName->verticalScrollBar()->setRange(0, 99);
    mcTblWidgetUsersName->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar:vertical{width: 5px;}QScrollBar::handle:vertical{background: rgba(40, 126, 210, 255);}"));
    // An item view receives mouse presses on its viewport, not on the table widget itself, so the
    // filter has to sit there.
    mcTblWidgetUsersName->viewport()->installEventFilter(this);
    mcSliderVolume->setStyleSheet(QStringLiteral(
        "QSlider::groove:vertical{background: red;width: 4px;}QSlider::handle:vertical{background: rgba(62,146,206,255);"
        "height: 10px;margin: 0 -4px;}QSlider::add-page:vertical{background: rgba(62,146,206,255);}"
        "QSlider::sub-page:vertical{background: rgba(62,146,206,255);}"));

    // The signals are connected before ConnectToServer() at the end of the constructor, so no
    // state change or reply can go by unseen.
    connect(&mcSocket, &QTcpSocket::stateChanged, this, &CSkypeWindow::SlotChkState);
    connect(&mcSocket, &QTcpSocket::connected, this, &CSkypeWindow::SlotWriteCmdOnServer);
    connect(&mcSocket, &QTcpSocket::readyRead, this, &CSkypeWindow::SlotReadXMLFromServer);
    connect(mcTblWidgetUsersName, &QTableWidget::clicked, this, &CSkypeWindow::SlotPopupMenu);
    connect(mcPushBtnCalling, &QPushButton::clicked, this, &CSkypeWindow::SlotSetupOrEndCall);
    // Only created here; a "clsInProgress" status starts it and "clsFinished" stops it.
    mpCallTimer = new QTimer(this);
    connect(mpCallTimer, &QTimer::timeout, this, &CSkypeWindow::SlotCallProgress);
    connect(mcSliderVolume, &QSlider::sliderPressed, this, &CSkypeWindow::onSlotVolumeSliderReleased);
    if (mpMainWindow && mpMainWindow->Master())
        connect(mpMainWindow->Master(), &CNUVMaster::onGetVolume, this, &CSkypeWindow::onSlotGetVolume);
    connect(mcPushBtnForVolume, &QPushButton::clicked, this, &CSkypeWindow::SlotShowVolumeBar);
    mcCallTime = QTime(0, 0, 0);
    mclabelTime->setText(mcCallTime.toString(QStringLiteral("hh:mm:ss")));
    mlabelWait->hide();

    // The bridge's place is the installation's, by default the room unit
    // (on a participant's laptop too); the panel connects as soon as it
    // exists.
    QString strUnit;
    // The main window, the master and its data may each be absent; the address then stays empty
    // and the loopback default below applies.
    if (mpMainWindow && mpMainWindow->Master() && !mpMainWindow->Master()->mpData.isNull())
        strUnit = mpMainWindow->Master()->mpData->mstrUnitAddress.trimmed();
    if (strUnit.isEmpty())
        strUnit = QStringLiteral("127.0.0.1");
    // The setting call/bridge_host wins, then the unit's address, then this machine. The port has
    // to fit in 16 bits because the cast drops higher bits: 75515 would become 9979.
    ConnectToServer(CUnitConfig::stringValue(QStringLiteral("call/bridge_host"), strUnit),
                    quint16(CUnitConfig::intValue(QStringLiteral("call/bridge_port"), knDefaultBridgePort)));
}

CSkypeWindow::~CSkypeWindow()
{
    // The alert is built with the main window and not with this panel, so it is closed explicitly
    // here.
    closeAlert();
    // A QXmlStreamReader is no QObject and has no parent to delete it; the panel owns it.
    delete mpReader;
}

// Cuts text from the bridge to knMaxText characters, so an overlong name can't flood a label, the
// alert or a table cell.
QString CSkypeWindow::shown(const QString &strText)
{
    return strText.left(knMaxText);
}

void CSkypeWindow::ConnectToServer(const QString &strAddress, quint16 nPort)
{
    // Drops a present or half-open connection together with its unsent data, since a socket that
    // is in use refuses connectToHost(). The connect itself doesn't wait; SlotWriteCmdOnServer
    // runs once it succeeds.
    mcSocket.abort();
    mcSocket.connectToHost(strAddress, nPort, QIODevice::ReadWrite);
}

void CSkypeWindow::CloseSocket()
{
    mcSocket.abort();
}

void CSkypeWindow::SendSkypeCommand(const QString &strCommand)
{
    // Lost while the link is down; nothing is retried.
    if (mcSocket.state() != QAbstractSocket::ConnectedState)
        return;
    mcSocket.write(strCommand.toLatin1());
    // Pushes the command out now instead of waiting for the event loop to do it.
    mcSocket.flush();
}

void CSkypeWindow::SlotWriteCmdOnServer()
{
    // A bridge on this machine serves the unit's own programs: the link
    // opens with the unit key (nothing goes to a bridge elsewhere).
    CUnitKey::present(&mcSocket);
    // Starts the chain of requests: the "usrlist" reply fills the table, and the first filling
    // asks for the call status.
    SendSkypeCommand(QStringLiteral("users|"));
}

// Writes the numeric socket state to the log; 3 is ConnectedState, so a successful connect ends
// with that number.
void CSkypeWindow::SlotChkState(QAbstractSocket::SocketState eState)
{
    CNUVFunc::WriteLog(QStringLiteral("CSWSCS"), QString::number(int(eState)));
}

void CSkypeWindow::SlotReadXMLFromServer()
{
    mbaLastRead = mcSocket.readAll();
    const QString strReply = QString::fromUtf8(mbaLastRead);
    // Both messages stay on the label until a contact list arrives, because readContacts hides it.
    if (strReply.contains(QLatin1String("STATUS|NOTATT"), Qt::CaseInsensitive)) {
        mlabelWait->setText(tr("Skype is not configured correctly, please contact your administrator."));
        mlabelWait->setWordWrap(true);
        mlabelWait->setAlignment(Qt::AlignCenter);
        mlabelWait->show();
    } else if (strReply.contains(QLatin1String("STATUS|NOTONLINE"), Qt::CaseInsensitive)) {
        mlabelWait->setText(tr("Skype client is not online on gateway pls login and check."));
        mlabelWait->setWordWrap(true);
        mlabelWait->setAlignment(Qt::AlignCenter);
        mlabelWait->show();
    }
    // Tested apart from the messages above, since one reply can match both: "cstatus|NOTATT" shows
    // the message and is passed on as well. Both keywords have seven letters and a separator
    // follows, hence mid(8): "cstatus|clsFinished" becomes "clsFinished".
    if (strReply.contains(QLatin1String("cstatus"), Qt::CaseInsensitive))
        handleCallStatus(QString::fromUtf8(mbaLastRead.mid(8)));
    else if (strReply.contains(QLatin1String("usrlist"), Qt::CaseInsensitive))
        readContacts(mbaLastRead.mid(8));
}

// Changes name and icon together, so that what the button shows and what a click does stay in
// step.
void CSkypeWindow::setCallButton(bool bInCall)
{
    mcPushBtnCalling->setAccessibleName(bInCall ? QStringLiteral("EndCall") : QStringLiteral("StartCall"));
    mcPushBtnCalling->setIcon(QIcon(bInCall ? QStringLiteral(":/l/hangup") : QStringLiteral(":/l/callbig")));
}

// Does nothing when no alert is open, so each status branch may call it without asking. Clearing
// the pointer lets the next ringing status build a new alert.
void CSkypeWindow::closeAlert()
{
    if (mpIncomingAlert)
        mpIncomingAlert->CloseWindow();
    mpIncomingAlert = nullptr;
}

// Maps a status text to the panel's state by looking for the known "cls" words. A text with none
// of them is only stored and changes nothing on screen.
void CSkypeWindow::handleCallStatus(const QString &strStatus)
{
    mstrCallStatus = strStatus;
    if (strStatus.contains(QLatin1String("clsRefused")) || strStatus.contains(QLatin1String("clsCancelled"))
        || strStatus.contains(QLatin1String("clsFailed"))) {
        setCallButton(false);
        mclabelTo->setText(tr("Caller Name"));
        closeAlert();
    }
    if (strStatus.contains(QLatin1String("clsRinging|"))) {
        // Cutting at the keyword fixes the field positions whatever comes before it:
        // "clsRinging|peer|1" splits into the keyword at 0, the peer at 1 and the flag at 2.
        const QStringList lstFields = strStatus.mid(strStatus.indexOf(QLatin1String("clsRinging|"))).split(QLatin1Char('|'));
        // A ringing status without peer and flag says nothing usable.
        if (lstFields.size() < 3)
            return;
        // Flag "0" raises no alert and keeps the caller label; the button merely turns to hanging
        // up. Other flags are treated as an incoming call.
        if (lstFields.at(2).trimmed() == QLatin1String("0")) {
            setCallButton(true);
            return;
        }
        mstrCaller = shown(lstFields.at(1));
        mclabelTo->setText(mstrCaller);
        // The bridge may repeat the ringing status. An open alert is kept, so the buttons are
        // connected once per alert and one click sends one command.
        if (!mpIncomingAlert) {
            mpIncomingAlert = new CNUVAlertWindow(mpMainWindow, tr("Answer"), tr("Reject"),
                                                  mstrCaller + tr(" is calling you"), true, true, true);
            connect(mpIncomingAlert->mcpushbtnFirst, &QPushButton::clicked, this, &CSkypeWindow::SlotAnswerACall);
            connect(mpIncomingAlert->mcpushbtnSecond, &QPushButton::clicked, this, &CSkypeWindow::SlotRejectACall);
            // The alert's close icon counts as a rejection, so the bridge is told even if neither
            // button was used.
            connect(mpIncomingAlert->mpushBtnClsAlrtView, &QPushButton::clicked, this, &CSkypeWindow::SlotRejectACall);
        }
        return;
    }
    if (strStatus.contains(QLatin1String("clsMissed"))) {
        // A missed incoming call has an alert to take down, while an unanswered call of our own
        // has only the button to reset. The flag is then cleared for the next call.
        if (!mbOwnCall)
            closeAlert();
        else
            setCallButton(false);
        mbOwnCall = false;
        return;
    }
    if (strStatus.contains(QLatin1String("clsInProgress"))) {
        // Starting a running timer again only begins the current second anew; the time counted so
        // far is kept.
        mpCallTimer->start(1000);
        setCallButton(true);
        closeAlert();
        return;
    }
    if (strStatus.contains(QLatin1String("clsFinished"))) {
        // The clock is set back here and not when a call begins, so the next call counts from
        // zero.
        mcCallTime = QTime(0, 0, 0);
        mclabelTime->setText(mcCallTime.toString(QStringLiteral("hh:mm:ss")));
        mclabelTo->clear();
        mpCallTimer->stop();
        setCallButton(false);
        closeAlert();
    }
}

// Rebuilds the contact list from the XML reply, then the table. The first user element is the own
// account and the rest are contacts: of A, B and C, A goes to the name label, while rows 0 and 1
// show B and C.
void CSkypeWindow::readContacts(const QByteArray &baDocument)
{
    mlstContacts.clear();
    // Raised before each insert, so the first user gets index 0.
    mnCounter = -1;
    delete mpReader;
    mpReader = new QXmlStreamReader(baDocument);
    while (!mpReader->atEnd() && !mpReader->hasError()) {
        mpReader->readNext();
        if (!mpReader->isStartElement() || mpReader->name() != QLatin1String("user"))
            continue;
        // A child element inside a user is an error here; the loop then ends and the names read so
        // far are kept.
        const QString strName = mpReader->readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (mpReader->hasError())
            break;
        ++mnCounter;
        mlstContacts.insert(mnCounter, shown(strName));
    }
    mlabelWait->hide();
    // value(0) yields an empty string for an empty list, where at(0) would not be allowed.
    mclabelMyName->setText(tr("My Name ") + mlstContacts.value(0));
    ShowUsersInTbl();
    // Reported last because the box blocks until it is dismissed; the contacts that could be read
    // are already in the table by then.
    if (mpReader->hasError()) {
        QMessageBox::critical(this, QStringLiteral("xmlFile.xml Parse Error"), mpReader->errorString(), QMessageBox::Ok);
    }
}

void CSkypeWindow::ShowUsersInTbl()
{
    // Has to be tested before setRowCount() below. No rows means that no contacts have been shown
    // yet, so the current call status is requested once; a list without contacts leaves the count
    // at 0 and asks again next time.
    if (mcTblWidgetUsersName->rowCount() == 0)
        SendSkypeCommand(QStringLiteral("getstatus|"));
    // Entry 0 is the own account and gets no row, which is why rows read from nRow + 1. An empty
    // list would give -1, so the count is held at 0.
    const int nRows = qMax(0, mlstContacts.size() - 1);
    mcTblWidgetUsersName->setRowCount(nRows);
    mcTblWidgetUsersName->setItemDelegate(mpDelegate);
    // The row remembered for the hover colour belonged to the old contents.
    mnHighlighted = -1;
    for (int nRow = 0; nRow < nRows; ++nRow) {
        mcTblWidgetUsersName->setRowHeight(nRow, 45);
        mcTblWidgetUsersName->setItem(nRow, 0, new QTableWidgetItem(QIcon(QStringLiteral(":/l/smily.png")), QString()));
        mcTblWidgetUsersName->setItem(nRow, 1, new QTableWidgetItem(mlstContacts.at(nRow + 1)));
        // The blank cells need items too, since the background colour is set on items and a
        // missing one is skipped.
        for (int nColumn = 2; nColumn < 5; ++nColumn)
            mcTblWidgetUsersName->setItem(nRow, nColumn, new QTableWidgetItem(QString()));
    }
}

void CSkypeWindow::SlotSetupOrEndCall()
{
    if (mcPushBtnCalling->accessibleName() == QLatin1String("StartCall")) {
        SlotSetupACall();
        return;
    }
    // From here the button means hanging up. The panel returns to its idle look at once, without
    // waiting for a status from the bridge.
    mstrLastCommand = QStringLiteral("endcall|");
    SendSkypeCommand(mstrLastCommand);
    setCallButton(false);
    mclabelTo->setText(tr("Caller Name"));
    mbOwnCall = false;
}

void CSkypeWindow::SlotSetupACall()
{
    const int nRanges = mcTblWidgetUsersName->selectionModel()->selection().size();
    if (nRanges == 0)
        return;
    if (nRanges == 1) {
        WriteCallCmd();
        return;
    }
    QMessageBox oBox;
    oBox.setObjectName(QStringLiteral("GroupCallQuestion"));
    const QRect oDesktop = Screens::desktop();
    // The box has no parent to be centred on, so it is placed from the desktop size: 1920 x 1080
    // gives (660, 380).
    oBox.move(oDesktop.width() / 3 + 20, oDesktop.height() / 3 + 20);
    oBox.setText(tr("Do you want to start a group call?"));
    oBox.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    oBox.setDefaultButton(QMessageBox::Yes);
    oBox.setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    if (oBox.exec() == QMessageBox::Yes)
        WriteCallCmd();
}

// Sends one call command for the selected rows. Two selected contacts A and B give "call|A,B". The
// call button is left alone here; a later ringing or in-progress status switches it.
void CSkypeWindow::WriteCallCmd()
{
    QStringList lstNames;
    for (int nRow = 0; nRow < mcTblWidgetUsersName->rowCount(); ++nRow) {
        QTableWidgetItem *pItem = mcTblWidgetUsersName->item(nRow, 1);
        if (pItem && mcTblWidgetUsersName->selectionModel()->isRowSelected(nRow, QModelIndex()))
            lstNames << pItem->text();
    }
    if (lstNames.isEmpty())
        return;
    // "," and "|" separate the command's fields: such a name would call
    // someone else.
    for (const QString &strName : lstNames) {
        if (strName.contains(QLatin1Char(',')) || strName.contains(QLatin1Char('|'))) {
            // The log gets a fixed word, not the contact's name.
            CNUVFunc::WriteLog(QStringLiteral("CSWWCCX"), QStringLiteral("NAME"));
            if (mpMainWindow)
                mpMainWindow->ShowErrorWindow(tr("This contact can not be called."), 3);
            return;
        }
    }
    const QString strNames = lstNames.join(QLatin1Char(','));
    SendSkypeCommand(QStringLiteral("call|") + strNames);
    mclabelTo->setText(shown(strNames));
    // handleCallStatus needs this to tell an unanswered call of our own from a missed incoming
    // one.
    mbOwnCall = true;
}

void CSkypeWindow::SlotAnswerACall()
{
    mstrLastCommand = QStringLiteral("answercall|");
    SendSkypeCommand(mstrLastCommand);
    setCallButton(true);
    closeAlert();
}

// Rejecting uses the same command as hanging up. The call button needs no reset, because an
// incoming ring doesn't switch it.
void CSkypeWindow::SlotRejectACall()
{
    mstrLastCommand = QStringLiteral("endcall|");
    SendSkypeCommand(mstrLastCommand);
    mclabelTo->setText(tr("Caller Name"));
    closeAlert();
}

void CSkypeWindow::SlotCallProgress()
{
    // Adds one second per timer tick. QTime holds a time of day, so after 23:59:59 the display
    // starts again at 00:00:00.
    mcCallTime = mcCallTime.addSecs(1);
    mclabelTime->setText(mcCallTime.toString(QStringLiteral("hh:mm:ss")));
}

void CSkypeWindow::SlotShowVolumeBar()
{
    if (mcWidgetVolumeBar->isVisible()) {
        mcWidgetVolumeBar->hide();
        return;
    }
    // The level is requested on each opening, and onSlotGetVolume sets the slider when the master
    // reports it.
    if (mpMainWindow && mpMainWindow->Master())
        mpMainWindow->Master()->getVol();
    mcWidgetVolumeBar->show();
    // The bar reaches from y 50 to 200 and the table starts at 150, so it must lie on top to be
    // fully visible.
    mcWidgetVolumeBar->raise();
}

void CSkypeWindow::onSlotVolumeSliderReleased()
{
    if (mpMainWindow && mpMainWindow->Master())
        mpMainWindow->Master()->SetVol(mcSliderVolume->sliderPosition());
}

void CSkypeWindow::onSlotGetVolume(int nVolume)
{
    // setValue() keeps the level within 0 to 100 and doesn't emit sliderPressed, so a reported
    // level isn't sent back to the master.
    mcSliderVolume->setValue(nVolume);
}

void CSkypeWindow::SlotPopupMenu(const QModelIndex &oIndex)
{
    // Marks the name cell, column 1, whichever column was clicked.
    if (QTableWidgetItem *pItem = mcTblWidgetUsersName->item(oIndex.row(), 1))
        pItem->setBackground(Qt::green);
}

void CSkypeWindow::setMouseOver(int nRow, int, int)
{
    if (nRow == mnHighlighted)
        return;
    for (int nColumn = 0; nColumn < mcTblWidgetUsersName->columnCount(); ++nColumn)
        if (QTableWidgetItem *pItem = mcTblWidgetUsersName->item(nRow, nColumn))
            pItem->setBackground(QColor(40, 126, 210, 255));
    // Runs before the new row is stored, because it finds the row to restore through
    // mnHighlighted.
    disableMouseOver();
    mnHighlighted = nRow;
}

void CSkypeWindow::disableMouseOver()
{
    // -1 means that no row has been coloured since the table was last filled.
    if (mnHighlighted < 0)
        return;
    for (int nColumn = 0; nColumn < mcTblWidgetUsersName->columnCount(); ++nColumn) {
        QTableWidgetItem *pItem = mcTblWidgetUsersName->item(mnHighlighted, nColumn);
        if (!pItem || pItem->background().color() == QColor(Qt::green))
            break;
        pItem->setBackground(Qt::white);
    }
}

bool CSkypeWindow::eventFilter(QObject *pObject, QEvent *pEvent)
{
    // A left click in the table also dismisses the volume bar. The event isn't consumed, so the
    // same click still selects its row.
    if (pObject == mcTblWidgetUsersName->viewport() && pEvent->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(pEvent)->button() == Qt::LeftButton && mcWidgetVolumeBar->isVisible())
        mcWidgetVolumeBar->hide();
    return QWidget::eventFilter(pObject, pEvent);
}

void CSkypeWindow::mouseMoveEvent(QMouseEvent *pEvent)
{
    QWidget::mouseMoveEvent(pEvent);
}
