/*
 * Shows a frameless message window with one to three buttons and removes it again. The
 * constructors differ in which buttons they hide; setUp() does the rest, shows the window and
 * starts a one-shot timer. Timer and close button both end in CloseWindow(), which also deletes
 * the object, so it must be created with new.
 */
#include "CDisplayWindow.h"

#include "CMainWindow.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTimer>

// The parent argument is ignored: the window is top-level, so destroying that widget does not
// destroy this one.
CDisplayWindow::CDisplayWindow(CMainWindow *pOwner, const QString &strMessage, const QString &strButton1, QWidget *)
    : QWidget(nullptr)
    , mpOwner(pOwner)
{
    setUp(strMessage, strButton1, QString(), QString(), true, true);
}

CDisplayWindow::CDisplayWindow(CMainWindow *pOwner, const QString &strMessage, const QString &strButton1,
                               const QString &strButton2, QWidget *)
    : QWidget(nullptr)
    , mpOwner(pOwner)
{
    setUp(strMessage, strButton1, strButton2, QString(), false, true);
}

CDisplayWindow::CDisplayWindow(CMainWindow *pOwner, const QString &strMessage, const QString &strButton1,
                               const QString &strButton2, const QString &strButton3, QWidget *)
    : QWidget(nullptr)
    , mpOwner(pOwner)
{
    setUp(strMessage, strButton1, strButton2, strButton3, false, false);
}

void CDisplayWindow::setUp(const QString &strMessage, const QString &strButton1, const QString &strButton2,
                           const QString &strButton3, bool bHide2, bool bHide3)
{
    setupUi(this);
    // Closed windows go at once; nothing keeps a pointer to them.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::FramelessWindowHint | Qt::CustomizeWindowHint);
    setWindowTitle(tr("DISPLAY"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    // Without an owner the buttons keep their default style; the window works the same otherwise.
    if (mpOwner) {
        const QString strSheet = mpOwner->StyleLoader().LoadPushBtnCss();
        mbtnFirst->setStyleSheet(strSheet);
        mbtnSecond->setStyleSheet(strSheet);
        mbtnThird->setStyleSheet(strSheet);
    }
    SetButtonsState(false, bHide2, bHide3);
    SetDisplayGuiValues(strMessage, strButton1, strButton2, strButton3);
    QTimer::singleShot(knCloseAfterMs, Qt::PreciseTimer, this, &CDisplayWindow::onSlotTimerCloseWindow);
    connect(mbtnClose, &QPushButton::clicked, this, &CDisplayWindow::CloseWindow);
    show();
}

void CDisplayWindow::SetButtonsState(bool bHide1, bool bHide2, bool bHide3)
{
    mbtnFirst->setVisible(!bHide1);
    mbtnSecond->setVisible(!bHide2);
    mbtnThird->setVisible(!bHide3);
}

void CDisplayWindow::SetDisplayGuiValues(const QString &strMessage, const QString &strText1,
                                         const QString &strText2, const QString &strText3)
{
    const QFont oFont(QStringLiteral("Verdhana"), 12);
    mbtnFirst->setFont(oFont);
    mbtnSecond->setFont(oFont);
    mbtnThird->setFont(oFont);
    mPlnTxtEdtMsssgShow->setPlainText(strMessage);
    mbtnFirst->setText(strText1);
    mbtnSecond->setText(strText2);
    mbtnThird->setText(strText3);
}

void CDisplayWindow::onSlotTimerCloseWindow()
{
    // The pointer resting on the window puts off closing. Each attempt arms one new single-shot
    // timer, so the check repeats until the pointer has left.
    if (geometry().contains(QCursor::pos())) {
        QTimer::singleShot(knRetryCloseMs, Qt::PreciseTimer, this, &CDisplayWindow::onSlotTimerCloseWindow);
        return;
    }
    CloseWindow();
}

void CDisplayWindow::CloseWindow()
{
    close();
}

void CDisplayWindow::mousePressEvent(QMouseEvent *pEvent)
{
    // Kept relative to the window, so that mouseMoveEvent() can subtract it from the global
    // position and the grabbed spot stays under the pointer.
    mcPressPoint = pEvent->pos();
    QWidget::mousePressEvent(pEvent);
}

void CDisplayWindow::mouseMoveEvent(QMouseEvent *pEvent)
{
    if (pEvent->buttons() != Qt::NoButton)
        move(pEvent->globalPos() - mcPressPoint);
    QWidget::mouseMoveEvent(pEvent);
}
