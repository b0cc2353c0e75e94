// The chat panel. Bubble geometry (pixels, Verdana 12 pt metrics: tw text
// width, th line height, nw name width; lines = tw / 294):
//   own      name right-aligned ending at x 350; text at (271 - tw, 20),
//            (tw + 15) wide, or at (5, 20), 290 wide when tw > 271
//   received name at (2, 5); text at (nw + 5, 20), tw + 15 wide up to one
//            line, else 346 - nw
//   height   th + 5 + 25 for one line, th * (lines + 1) + 25 otherwise
// A received bubble never reaches past the list's edge, and a bubble is made
// taller when its text wraps to more rows than that count.
#include "CChatWindow.h"

#include "CChat.h"
#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>

// setupForm() creates the child widgets, so it precedes everything that touches them, and
// pmMainWindow is set before loadStyleSheet() and chat(), which both reach through it.
CChatWindow::CChatWindow(QWidget *pParent, CMainWindow *pMainWindow)
    : QWidget(nullptr)
{
    CNUVFunc::WriteLog(QStringLiteral("CHWS"), QStringLiteral("C"));
    setupForm();
    setParent(pParent);
    QFont oFont(QStringLiteral("verdana"));
    oFont.setPointSize(8);
    // The later call wins: a pixel size replaces the point size, so the button's font is 8 pixels
    // high.
    oFont.setPixelSize(8);
    mbtnSend->setFont(oFont);
    pmMainWindow = pMainWindow;
    loadStyleSheet();
    setWindowTitle(tr("CHAT"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    // Column 0 holds the icon, 1 the partner's name and 2 the unread count; the other methods rely
    // on this order.
    mTblWdgtParticpant->setColumnWidth(0, 30);
    mTblWdgtParticpant->setColumnWidth(1, 100);
    mTblWdgtParticpant->setColumnWidth(2, 30);
    // Called for its side effect: it creates the model if needed and connects its signals, so
    // unread counts arrive before any chat is opened.
    chat();
    mTblWdgtParticpant->verticalScrollBar()->setStyleSheet(mstrStyleSheet);
    // Key presses go to the focused text edit, not to this widget, so Return has to be caught with
    // a filter.
    mTextEditSend->installEventFilter(this);
    connect(mTblWdgtParticpant, &QTableWidget::itemClicked, this, &CChatWindow::SlotTableWidgetItemClicked);
    connect(mbtnSend, &QPushButton::clicked, this, &CChatWindow::OnSendClicked);
    CNUVFunc::WriteLog(QStringLiteral("CHWE"), QStringLiteral("C"));
}

CChatWindow::~CChatWindow()
{
    CNUVFunc::WriteLog(QStringLiteral("CHWS"), QStringLiteral("D"));
    CNUVFunc::WriteLog(QStringLiteral("CHWE"), QStringLiteral("D"));
}

// The engine's chat model: a new session (or logout) replaces it, so it is
// looked up every time rather than kept.
CChat *CChatWindow::chat()
{
    CNUVMaster *pMaster = master();
    if (!pMaster)
        return nullptr;
    // Created without a parent and stored in the master, so the panel does not own it and must not
    // delete it.
    if (!pMaster->mpChat)
        pMaster->mpChat = new CChat(pMaster);
    // chat() runs many times against the same model. A unique connection makes the repeats
    // harmless, where plain ones would run the slot once more per call, and a model that has been
    // replaced is connected the first time it is seen.
    connect(pMaster->mpChat, &CChat::SetCount, this, &CChatWindow::onSlotSetCount, Qt::UniqueConnection);
    connect(pMaster->mpChat, &CChat::PartnerForgotten, this, &CChatWindow::onSlotPartnerForgotten,
            Qt::UniqueConnection);
    return pMaster->mpChat;
}

// Builds the form by hand at fixed pixel positions: the participants on the left, and on the right
// the header, the bubble list and the input row. The bubble sizes in SlotShwChat() are worked out
// for the list width given here, so the two have to change together.
void CChatWindow::setupForm()
{
    setObjectName(QStringLiteral("CChatWindow"));
    resize(544, 514);
    setMaximumSize(544, 514);
    QPalette oPalette = palette();
    for (QPalette::ColorGroup eGroup : {QPalette::Active, QPalette::Inactive}) {
        oPalette.setColor(eGroup, QPalette::Base, QColor(255, 255, 255, 0));
        oPalette.setColor(eGroup, QPalette::Window, Qt::white);
    }
    oPalette.setColor(QPalette::Disabled, QPalette::Base, Qt::white);
    oPalette.setColor(QPalette::Disabled, QPalette::Window, Qt::white);
    setPalette(oPalette);
    setAutoFillBackground(true);

    mcWidgetListView = new QWidget(this);
    mcWidgetListView->setObjectName(QStringLiteral("mcWidgetListView"));
    mcWidgetListView->setGeometry(5, 15, 150, 485);
    mlabelParticipant = new QLabel(mcWidgetListView);
    mlabelParticipant->setObjectName(QStringLiteral("mlabelParticipant"));
    mlabelParticipant->setGeometry(0, 0, 150, 20);
    mlabelParticipant->setText(tr("  PARTICIPANTS"));
    mlabelParticipant->setStyleSheet(QStringLiteral("background-color: rgb(241, 241, 241);\ncolor: rgb(62, 147, 206);"));
    mTblWdgtParticpant = new QTableWidget(mcWidgetListView);
    mTblWdgtParticpant->setObjectName(QStringLiteral("mTblWdgtParticpant"));
    mTblWdgtParticpant->setGeometry(0, 20, 150, 465);
    mTblWdgtParticpant->setColumnCount(3);
    mTblWdgtParticpant->setHorizontalHeaderItem(1, new QTableWidgetItem(tr("Particpants")));
    mTblWdgtParticpant->setFrameShape(QFrame::NoFrame);
    mTblWdgtParticpant->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mTblWdgtParticpant->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTblWdgtParticpant->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTblWdgtParticpant->setShowGrid(false);
    mTblWdgtParticpant->horizontalHeader()->setDefaultSectionSize(120);
    mTblWdgtParticpant->horizontalHeader()->hide();
    mTblWdgtParticpant->verticalHeader()->hide();
    mTblWdgtParticpant->setStyleSheet(QStringLiteral("background-color: rgb(241, 241, 241);\ncolor: rgb(158, 158, 158);"));

    mcWidgetTabArea = new QWidget(this);
    mcWidgetTabArea->setObjectName(QStringLiteral("mcWidgetTabArea"));
    mcWidgetTabArea->setGeometry(160, 15, 380, 485);
    mlblName = new QLabel(mcWidgetTabArea);
    mlblName->setObjectName(QStringLiteral("mlblName"));
    // The width is a placeholder; setHeader() fits it to the name.
    mlblName->setGeometry(1, 1, 10, 35);
    mlblName->setStyleSheet(QStringLiteral("background-color:rgb(26,146,206);\ncolor: rgb(255, 255, 255);"));
    mhzlline = new QFrame(mcWidgetTabArea);
    mhzlline->setObjectName(QStringLiteral("mhzlline"));
    mhzlline->setGeometry(0, 30, 371, 16);
    mhzlline->setFrameShape(QFrame::HLine);
    mhzlline->setFrameShadow(QFrame::Sunken);
    mlistWidgetChat = new QListWidget(mcWidgetTabArea);
    mlistWidgetChat->setObjectName(QStringLiteral("mlistWidgetChat"));
    mlistWidgetChat->setGeometry(0, 40, 371, 381);
    mlistWidgetChat->setAutoFillBackground(true);
    mlistWidgetChat->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mlistWidgetChat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mlistWidgetChat->setSelectionMode(QAbstractItemView::NoSelection);
    mlistWidgetChat->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical{background: transparent; width: 10px;}"
        "QScrollBar::handle:vertical{background: rgba(40, 126, 210, 255);}"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical{height: 20px; background: none;}"));
    frame = new QFrame(mcWidgetTabArea);
    frame->setObjectName(QStringLiteral("frame"));
    frame->setGeometry(0, 430, 370, 51);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Raised);
    mTextEditSend = new QTextEdit(frame);
    mTextEditSend->setObjectName(QStringLiteral("mTextEditSend"));
    mTextEditSend->setGeometry(5, 5, 325, 41);
    mTextEditSend->setFrameShape(QFrame::StyledPanel);
    mTextEditSend->setAutoFillBackground(true);
    mbtnSend = new QPushButton(frame);
    mbtnSend->setObjectName(QStringLiteral("mbtnSend"));
    mbtnSend->setGeometry(340, 30, 26, 18);
    mbtnSend->setText(tr("Send"));
    mbtnSend->setStyleSheet(QStringLiteral("background-color:rgb(26,146,206);\ncolor:rgb(255, 255, 255);"));
    mbtnSmile = new QPushButton(frame);
    mbtnSmile->setObjectName(QStringLiteral("mbtnSmile"));
    mbtnSmile->setGeometry(340, 5, 26, 18);
    mbtnSmile->setIcon(QIcon(QStringLiteral(":/l/chat_icons.png")));
    mbtnSmile->setIconSize(QSize(26, 18));
}

CNUVMaster *CChatWindow::master() const
{
    return pmMainWindow ? pmMainWindow->Master() : nullptr;
}

void CChatWindow::loadStyleSheet()
{
    mstrStyleSheet = pmMainWindow ? pmMainWindow->StyleLoader().LoadChatWindowCss() : QString();
    // setStyleSheet() replaces what was there, so the colours that setupForm() gave these four
    // widgets are gone afterwards, even if the loaded text is empty.
    for (QWidget *pWidget : std::initializer_list<QWidget *>{mTblWdgtParticpant, mlblName, mlabelParticipant, mbtnSend})
        pWidget->setStyleSheet(mstrStyleSheet);
}

int CChatWindow::PartnerCount() const
{
    return mTblWdgtParticpant->rowCount();
}

// Return and Enter press the Send button, so typing and clicking share one path. Returning true
// swallows the key, which would otherwise put a line break into the text. Modifiers are not looked
// at, so Shift+Return sends as well.
bool CChatWindow::eventFilter(QObject *pObject, QEvent *pEvent)
{
    if (pObject == mTextEditSend && pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent *>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            mbtnSend->click();
            return true;
        }
    }
    return QWidget::eventFilter(pObject, pEvent);
}

// The label is more than display: its text is the record of which partner is open, and sending,
// clicking a row, removing and forgetting a partner all compare with it. It must therefore hold
// the bare name, with nothing added.
void CChatWindow::setHeader(const QString &strName)
{
    const QFontMetrics oMetrics(QApplication::font());
    mlblName->setGeometry(1, 1, oMetrics.horizontalAdvance(strName) + 10, 35);
    mlblName->setAlignment(Qt::AlignCenter);
    mlblName->setText(strName);
}

// ------------------------------------------------------------ sending

void CChatWindow::OnSendClicked()
{
    CNUVFunc::WriteLog(QStringLiteral("CHWSCS"), QStringLiteral("OSC"));
    CNUVMaster *pMaster = master();
    const QString strTyped = mTextEditSend->toPlainText();
    // The trimmed text decides whether there is anything to send, and it is what the bubble and
    // the recipient get; the store keeps the text as typed.
    const QString strText = strTyped.trimmed();
    if (strText.isEmpty() || !pMaster)
        return;
    const QString strPartner = mlblName->text();
    // An unknown partner, or an empty header, gives an empty JID.
    const QString strJid = mmapChatPat.value(strPartner);
    // The partner is no longer in the session: nothing is stored or sent, and the typed text stays
    // in the input field.
    if (!pMaster->mpData->mmapParticipants.contains(strJid))
        return;
    CNUVFunc::WriteLog(QStringLiteral("CHWSCM"), QStringLiteral("OSC"));
    const QString strOwn = pMaster->mpData->mstrUserName;
    // The user is the sender here, so the model stores the row as read and no unread count is
    // raised.
    if (CChat *pmChat = chat())
        pmChat->ChatRecived(strPartner, strOwn, strJid, pMaster->mpData->mstrOwnJid, strTyped);
    SlotShwChat(strOwn, strText, true);
    if (pMaster->mpLogin)
        pMaster->mpLogin->NUVSendMessage(strText, QStringLiteral("Chat"), strJid);
    mTextEditSend->clear();
    mTextEditSend->setFocus(Qt::OtherFocusReason);
    CNUVFunc::WriteLog(QStringLiteral("CHWSCE"), QStringLiteral("OSC"));
}

// ------------------------------------------------------------ bubbles

void CChatWindow::SlotShwChat(QString strName, QString strText, bool bSent)
{
    // Measures the text, works out a width and a height, builds a name label and a read-only text
    // edit by hand, and hangs them into the list as one item. The member pointers refer to the
    // latest bubble; earlier ones live on as children of the list.
    CNUVFunc::WriteLog(QStringLiteral("CHWSSCS"), QStringLiteral("SSC"));
    mpBubble = new QWidget(mlistWidgetChat);
    QFont oFont(QStringLiteral("Verdana"));
    oFont.setPointSize(12);
    const QFontMetrics oMetrics(oFont);
    const int nTextWidth = oMetrics.horizontalAdvance(strText);
    const int nLineHeight = oMetrics.height();
    const int nNameWidth = oMetrics.horizontalAdvance(strName);
    CNUVFunc::WriteLog(QStringLiteral("CHWSSCS"), QStringLiteral("SSC"));
    // Counts full rows of 294 pixels. A text 200 wide gives 0 and the height of one line plus 5;
    // one 600 wide gives 2 and the height of three lines.
    const int nLines = nTextWidth / 294;
    const int nHeight = nLines == 0 ? nLineHeight + 5 : nLineHeight * (nLines + 1);
    CNUVFunc::WriteLog(QStringLiteral("CHWSSCM"), QStringLiteral("SSC"));
    mpBubbleText = new QTextEdit(mpBubble);
    mpBubbleName = new QLabel(mpBubble);
    mpBubbleText->setFrameShape(QFrame::StyledPanel);
    mpBubbleText->setFrameShadow(QFrame::Plain);
    mpBubbleText->setAlignment(Qt::AlignCenter);
    mpBubbleText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mpBubbleText->setReadOnly(true);
    mpBubbleText->setPlainText(strText);
    // The rows the text takes in a bubble nWidth wide (15 px of it are the
    // bubble's own edges), wrapped as its text edit wraps them: at word
    // boundaries, a word longer than a row anywhere. The height grows when
    // the formula's line count is short of them, so no row is hidden (the
    // bubble never scrolls).
    auto heightFor = [&](int nWidth) {
        QTextDocument oRows;
        oRows.setDocumentMargin(0);
        oRows.setDefaultFont(oFont);
        oRows.setPlainText(strText);
        oRows.setTextWidth(qMax(1, nWidth - 15));
        const int nRows = qMax(1, oRows.lineCount());
        // With a line height of 20, a short text holding one line break has nHeight 25 but takes
        // two rows, so 40 is used. The larger value wins, so the formula's height is never
        // reduced.
        return qMax(nHeight, nRows <= 1 ? nLineHeight + 5 : nLineHeight * nRows);
    };
    if (bSent) {
        mpBubbleName->setGeometry(351 - nNameWidth, 5, nNameWidth, nLineHeight);
        // Short bubbles end at x 286 whatever their length: a text 100 wide starts at 171 and is
        // 115 wide. One 300 wide would start left of the list, so it gets the fixed box from 5 to
        // 295 and wraps.
        if (271 - nTextWidth >= 0)
            mpBubbleText->setGeometry(271 - nTextWidth, 20, nTextWidth + 15, heightFor(nTextWidth + 15) + 25);
        else
            mpBubbleText->setGeometry(5, 20, 290, heightFor(290) + 25);
        // Set before the style sheet is applied below, because Qt evaluates property selectors
        // when it polishes the widget and does not notice a later change by itself.
        mpBubbleText->setProperty("send", true);
    } else {
        mpBubbleName->setAlignment(Qt::AlignLeft);
        mpBubbleName->setGeometry(2, 5, nNameWidth, nLineHeight);
        // The bubble ends where a wrapped one does (x 351, inside the list
        // and its scroll bar): a text one row wider than what is left beside
        // the name wraps there instead of being cut. Below a very long name
        // it takes the list's whole width.
        const int nMaxWidth = 346 - nNameWidth >= 200 ? 346 - nNameWidth : 346;
        const int nWidth = nLines <= 1 ? qMin(nTextWidth + 15, nMaxWidth) : nMaxWidth;
        // The left edge is pulled back when the bubble would pass x 351. With the name 180 wide
        // and a bubble of 346 it starts at 5 and not at 185.
        mpBubbleText->setGeometry(qMin(nNameWidth + 5, 351 - nWidth), 20, nWidth, heightFor(nWidth) + 25);
        mpBubbleText->setProperty("send", false);
    }
    mpBubbleText->setStyleSheet(mstrStyleSheet);
    mpBubbleName->setText(strName);
    mpBubble->setGeometry(10, 10, mpBubbleText->width(), mpBubbleName->height() + mpBubbleText->height());
    QListWidgetItem *pItem = new QListWidgetItem(mlistWidgetChat);
    // The list takes the row height from this hint and does not measure the widget; the extra 10
    // pixels separate the bubbles.
    pItem->setSizeHint(QSize(mpBubble->width(), mpBubble->height() + 10));
    mlistWidgetChat->setItemWidget(pItem, mpBubble);
    CNUVFunc::WriteLog(QStringLiteral("CHWSSCE"), QStringLiteral("SSC"));
    mlistWidgetChat->scrollToBottom();
}

// ------------------------------------------------------------ partners

void CChatWindow::FillChatPatTable()
{
    CNUVFunc::WriteLog(QStringLiteral("CHWFCPTS"), QStringLiteral("FCPT"));
    mTblWdgtParticpant->clearContents();
    // Rebuilds one row per known partner in the map's own order, so row numbers may shift whenever
    // a partner is added or removed. The count column starts out blank and is filled again by the
    // next SetCount signal for that partner.
    mTblWdgtParticpant->setRowCount(mmapChatPat.size());
    int nRow = 0;
    for (auto it = mmapChatPat.constBegin(); it != mmapChatPat.constEnd(); ++it, ++nRow) {
        QTableWidgetItem *pIcon = new QTableWidgetItem;
        pIcon->setIcon(QIcon(QStringLiteral(":/l/smily.png")));
        mTblWdgtParticpant->setItem(nRow, 0, pIcon);
        mTblWdgtParticpant->setItem(nRow, 1, new QTableWidgetItem(it.key()));
        mTblWdgtParticpant->setItem(nRow, 2, new QTableWidgetItem(QString()));
    }
    CNUVFunc::WriteLog(QStringLiteral("CHWFCPTE"), QStringLiteral("FCPT"));
}

// A partner's chat that went (a new holder of its name): it is not shown
// any longer either.
void CChatWindow::onSlotPartnerForgotten(QString strName)
{
    if (mlblName && mlblName->text() == strName)
        mlistWidgetChat->clear();
}

void CChatWindow::FillChatDataTable(const QString &strName)
{
    // Replaces the bubbles with the partner's messages of today. ChatDataForUser() also marks them
    // read and emits SetCount with 0, so onSlotSetCount() has already blanked the count and
    // selected the row before the first bubble is drawn.
    mlistWidgetChat->clear();
    CNUVFunc::WriteLog(QStringLiteral("CHWFCDTS"), QStringLiteral("FCDT"));
    CNUVMaster *pMaster = master();
    CChat *pmChat = chat();
    if (pmChat && pMaster) {
        const QVector<CSqlite::StructMessageTable> vecRows = pmChat->ChatDataForUser(strName);
        // The side a bubble appears on is decided by comparing the stored sender with the user's
        // own name.
        for (const CSqlite::StructMessageTable &oRow : vecRows)
            SlotShwChat(oRow.MsgFrom, oRow.Msg, oRow.MsgFrom == pMaster->mpData->mstrUserName);
    }
    CNUVFunc::WriteLog(QStringLiteral("CHWFCDTE"), QStringLiteral("FCDT"));
}

void CChatWindow::SlotTableWidgetItemClicked(QTableWidgetItem *pItem)
{
    CNUVFunc::WriteLog(QStringLiteral("CHWSTW"), QStringLiteral("I"));
    if (!pItem)
        return;
    // The name is read from column 1, so a click on the icon or the count works too.
    const QTableWidgetItem *pName = mTblWdgtParticpant->item(pItem->row(), 1);
    const QString strName = pName ? pName->text() : QString();
    // The chat is already open. Leaving here avoids a reload, which would clear and rebuild all
    // bubbles.
    if (strName == mlblName->text())
        return;
    setHeader(strName);
    // The header is set first, so the label already names the new partner while the messages load.
    FillChatDataTable(mlblName->text());
    CNUVFunc::WriteLog(QStringLiteral("CHWSTE"), QStringLiteral("STWIC"));
}

void CChatWindow::StartChatWith(const QString &strName, const QString &strJid, bool bShow)
{
    CNUVFunc::WriteLog(QStringLiteral("CHWSCWS"), QStringLiteral("SCW"));
    // A partner already listed keeps the JID it was added with; strJid is used just for a new
    // name.
    if (!mmapChatPat.contains(strName)) {
        mmapChatPat.insert(strName, strJid);
        FillChatPatTable();
    }
    // With bShow false the partner is merely listed, and the chat that is open stays untouched.
    if (bShow) {
        mlistWidgetChat->clear();
        FillChatDataTable(strName);
        setHeader(strName);
    }
    CNUVFunc::WriteLog(QStringLiteral("CHWSCWE"), QStringLiteral("SCW"));
}

// Takes the partner off the list, closes its chat if that is the open one and then moves on to the
// first partner left. The stored messages are not deleted; that is ForgetPartner()'s task.
void CChatWindow::RemoveChatWith(const QString &strName)
{
    if (mmapChatPat.contains(strName)) {
        mmapChatPat.remove(strName);
        if (mlblName->text() == strName) {
            // Without this the model would go on treating the name as the open chat and store its
            // next messages as read.
            if (CChat *pmChat = chat())
                pmChat->mstrCurrentPat.clear();
            mlistWidgetChat->clear();
            mlblName->clear();
        }
        FillChatPatTable();
    }
    // Nobody is left to chat with, so the panel is hidden, provided it is the one currently shown.
    if (mTblWdgtParticpant->rowCount() == 0) {
        if (pmMainWindow && pmMainWindow->CurrentWindow() == QLatin1String("Chat_Window"))
            pmMainWindow->HideAnimation(false);
        return;
    }
    // Opens the first remaining partner as if its row had been clicked, also when the removed one
    // was not on display. If that partner is already open, the slot returns without reloading.
    SlotTableWidgetItemClicked(mTblWdgtParticpant->item(0, 1));
}

void CChatWindow::onSlotSetCount(QString strName, int nCount)
{
    CNUVFunc::WriteLog(QStringLiteral("CHWSSCS"), QStringLiteral("OSSC"));
    // Rows are found by name because their numbers change with each refill. A count for a name
    // that is not listed is dropped.
    int nRow = -1;
    for (int i = 0; i < mTblWdgtParticpant->rowCount(); ++i) {
        const QTableWidgetItem *pName = mTblWdgtParticpant->item(i, 1);
        if (pName && pName->text() == strName) {
            nRow = i;
            break;
        }
    }
    if (nRow >= 0) {
        if (nCount > 0) {
            mTblWdgtParticpant->setItem(nRow, 2, new QTableWidgetItem(QString::number(nCount)));
        } else {
            mTblWdgtParticpant->setItem(nRow, 2, new QTableWidgetItem(QString()));
            // A count of 0 comes when a chat is opened, so the partner's row is highlighted.
            // selectRow() does not emit itemClicked, so this cannot load the chat a second time.
            mTblWdgtParticpant->selectRow(nRow);
        }
    }
    CNUVFunc::WriteLog(QStringLiteral("CHWSSCE"), QStringLiteral("OSSC"));
}
