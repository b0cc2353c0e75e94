/*
 * Asks for a four-character session code and hands it to the main window together with the peer's
 * JID and domain. The constructor builds, wires and shows the dialog. Input is upper-cased while
 * it is typed, and Send or Enter checks it through the master object. An accepted code, the close
 * icon and the application's closing signal each end in forget() and then close(). Closing also
 * deletes the object, so forget() has to clear the main window's pointer first.
 */
#include "CPairingWindow.h"

#include "CLogin.h"
#include "CMainWindow.h"
#include "CNUVFunc.h"
#include "CNUVMaster.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>

namespace {
// Serves both as the field's input limit and as the exact length the send slot demands, so the two
// can't drift apart.
const int knCodeLength = 4;
}

CPairingWindow::CPairingWindow(CMainWindow *pMainWindow, const QString &strPeerJid, const QString &strPeerDomain,
                               QWidget *pParent)
    : QWidget(pParent)
    , mstrPeerDomain(strPeerDomain)
    , mstrPeerJid(strPeerJid)
    , mpMainWindow(pMainWindow)
{
    setObjectName(QStringLiteral("CPairingWindow"));
    resize(400, 200);
    mWidgetPairCode = new QWidget(this);
    mWidgetPairCode->setObjectName(QStringLiteral("mWidgetPairCode"));
    mWidgetPairCode->setGeometry(0, 0, 400, 200);
    mWidgetFrame = new QWidget(this);
    mWidgetFrame->setObjectName(QStringLiteral("mWidgetFrame"));
    mWidgetFrame->setGeometry(0, 0, 400, 200);
    mStackedWidget = new QStackedWidget(this);
    mStackedWidget->setObjectName(QStringLiteral("mStackedWidget"));
    mStackedWidget->setGeometry(0, 0, 400, 200);
    // Created without a parent because addWidget() below hands the page to the stacked widget,
    // which then owns it and the controls on it.
    mStackPageInsert = new QWidget;
    mStackPageInsert->setObjectName(QStringLiteral("mStackPageInsert"));
    mStackedWidget->addWidget(mStackPageInsert);
    mlabelMessageInsert = new QLabel(tr("Please enter the session code for Master Server"), mStackPageInsert);
    mlabelMessageInsert->setObjectName(QStringLiteral("mlabelMessageInsert"));
    mlabelMessageInsert->setGeometry(10, 30, 380, 30);
    mlblPassCode = new QLabel(tr("Pass Code"), mStackPageInsert);
    mlblPassCode->setObjectName(QStringLiteral("mlblPassCode"));
    mlblPassCode->setGeometry(60, 85, 100, 30);
    mLineEditPassCode = new QLineEdit(mStackPageInsert);
    mLineEditPassCode->setObjectName(QStringLiteral("mLineEditPassCode"));
    mLineEditPassCode->setGeometry(170, 85, 120, 30);
    mbtnSndPassCode = new QPushButton(tr("Send"), mStackPageInsert);
    mbtnSndPassCode->setObjectName(QStringLiteral("mbtnSndPassCode"));
    mbtnSndPassCode->setGeometry(160, 135, 80, 30);
    mpushbtnClose = new QPushButton(mStackPageInsert);
    mpushbtnClose->setObjectName(QStringLiteral("mpushbtnClose"));
    mpushbtnClose->setGeometry(370, 5, 25, 25);
    mpushbtnClose->setIcon(QIcon(QStringLiteral(":/l/CLOSE.png")));
    mLabelT7 = new QLabel(this);
    mLabelT7->setObjectName(QStringLiteral("mLabelT7"));
    mLabelT7->setGeometry(300, 170, 95, 25);
    mLabelT7->setPixmap(QPixmap(QStringLiteral(":/l/tessalologo.png")));
    mLabelT7->setScaledContents(true);

    // Without a title bar the window can't be dragged by the system; the two mouse handlers at the
    // end do it instead.
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    const QFont oFont(QStringLiteral("verdana"), 15);
    mlabelMessageInsert->setFont(oFont);
    mlblPassCode->setFont(oFont);
    mStackedWidget->setCurrentIndex(0);
    // Key presses go to the focused widget, so the filter sits on the code field as well as on the
    // window; Enter then sends from either.
    installEventFilter(this);
    mLineEditPassCode->installEventFilter(this);
    setWindowTitle(tr("PAIR"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    mbtnSndPassCode->setStyleSheet(QStringLiteral("color: rgb(255, 255, 255);\nbackground-color: rgb(62, 146, 206);")
                                   + (pMainWindow ? pMainWindow->StyleLoader().LoadPushBtnCss() : QString()));
    // textEdited fires only for typing, not for setText(), so the slot can rewrite the text
    // without calling itself again.
    connect(mLineEditPassCode, &QLineEdit::textEdited, this, &CPairingWindow::onSlotConvertTextToUpper);
    connect(mbtnSndPassCode, &QPushButton::clicked, this, &CPairingWindow::onSlotSndPssCodClicked);
    connect(mpushbtnClose, &QPushButton::clicked, this, &CPairingWindow::onSlotCancelClicked);
    if (pMainWindow)
        connect(pMainWindow, &CMainWindow::NUVAppClosed, this, &CPairingWindow::ClosePairWindow);
    mLineEditPassCode->setMaxLength(knCodeLength);
    setAttribute(Qt::WA_DeleteOnClose);
    show();
}

void CPairingWindow::onSlotConvertTextToUpper(const QString &strText)
{
    // setText() moves the cursor to the end. Typing x between A and B gives "AxB" with the cursor
    // at 2; the text becomes "AXB" and the cursor goes back to 2.
    const int nCursor = mLineEditPassCode->cursorPosition();
    mLineEditPassCode->setText(strText.toUpper());
    mLineEditPassCode->setCursorPosition(nCursor);
}

void CPairingWindow::forget()
{
    // Clears the pointer only while it still refers to this dialog, so a different one registered
    // there is left alone.
    if (mpMainWindow && mpMainWindow->mpPairingWindow == this)
        mpMainWindow->mpPairingWindow = nullptr;
}

void CPairingWindow::onSlotSndPssCodClicked()
{
    // Blanks count towards the field's limit but not here: " AB1" fills the field, trims to three
    // characters and is silently ignored.
    const QString strCode = mLineEditPassCode->text().trimmed();
    if (strCode.size() != knCodeLength || !mpMainWindow || !mpMainWindow->Master())
        return;
    // A wrong code leaves the dialog open, so the person can correct it and send again.
    if (!mpMainWindow->Master()->VlDatePassCode(strCode)) {
        mpMainWindow->ShowErrorWindow(tr("Please check the PASSCODE"), 3);
        return;
    }
    mpMainWindow->PassCodeForAuth(mstrPeerJid, mstrPeerDomain, strCode, false);
    forget();
    close();
}

void CPairingWindow::onSlotCancelClicked()
{
    if (mpMainWindow && mpMainWindow->Master()) {
        CNUVMaster *pMaster = mpMainWindow->Master();
        const QString strMaster = pMaster->mpData->GetT7MasterJid();
        // The master is told only while its JID is among the participants and a login exists. The
        // local end of the pairing below runs either way.
        if (pMaster->mpData->mmapParticipants.contains(strMaster) && pMaster->mpLogin)
            pMaster->mpLogin->NUVSendMessage(QStringLiteral("PassCodeClose"), QStringLiteral("Command"), strMaster);
        pMaster->OnPairingCloseRecive(QString(), QString(), false);
    }
    forget();
    close();
}

// Ends the dialog when the application closes. Unlike the close icon it sends no message and
// doesn't touch the pairing state.
void CPairingWindow::ClosePairWindow()
{
    forget();
    close();
}

bool CPairingWindow::eventFilter(QObject *pObject, QEvent *pEvent)
{
    if (pEvent->type() == QEvent::KeyPress) {
        const int nKey = static_cast<QKeyEvent *>(pEvent)->key();
        if (nKey == Qt::Key_Return || nKey == Qt::Key_Enter) {
            onSlotSndPssCodClicked();
            // Ends the key's handling here. Otherwise Enter could travel on from the field to the
            // window, whose own filter would send a second time.
            return true;
        }
    }
    return QWidget::eventFilter(pObject, pEvent);
}

void CPairingWindow::mousePressEvent(QMouseEvent *pEvent)
{
    // Remembers where inside the window it was grabbed; mouseMoveEvent needs this offset.
    mnDragX = pEvent->pos().x();
    mnDragY = pEvent->pos().y();
}

void CPairingWindow::mouseMoveEvent(QMouseEvent *pEvent)
{
    // Keeps the grabbed point under the cursor: grabbed at (50, 20) with the cursor now at (650,
    // 320), the window moves to (600, 300).
    move(pEvent->globalPos() - QPoint(mnDragX, mnDragY));
}
