/*
 * Takes an alert from construction to its own deletion with the help of two timers. Each
 * constructor runs commonSetup() first, then sets buttons and position; the sliding forms start
 * mpGeometryTimer, whose ticks lift the window into view. In the timed form a single shot later
 * starts mpOpacityTimer, which fades the window and closes it. CloseWindow() and the end of the
 * fade both go through closeEvent(), which schedules the deletion.
 */
#include "CNUVAlertWindow.h"

#include "CEngineWindow.h"
#include "CScreens.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QTimer>

CNUVAlertWindow::CNUVAlertWindow(CMainWindow *pOwner, const QString &strButton, const QString &strMessage,
                                 bool bShowButton, int nSeconds, QWidget *pParent)
    : QWidget(pParent)
    , mpOwner(pOwner)
    , mnSeconds(nSeconds)
{
    commonSetup(strMessage);
    setButton(mcpushbtnFirst, strButton, bShowButton);
    setButton(mcpushbtnSecond, QString(), false);
    mpushBtnClsAlrtView->show();
    connect(mpushBtnClsAlrtView, &QPushButton::clicked, this, &CNUVAlertWindow::CloseWindow);
    placeSliding();
    mpGeometryTimer->start(5);
    // The wait counts from construction, so it includes the slide. With this as the context
    // object, the shot is dropped if the alert is destroyed earlier.
    QTimer::singleShot(mnSeconds * 1000, this, &CNUVAlertWindow::SlotShowMsgFlag);
    activateWindow();
    raise();
}

CNUVAlertWindow::CNUVAlertWindow(CMainWindow *pOwner, const QString &strButton1, const QString &strButton2,
                                 const QString &strMessage, bool bShow1, bool bShow2, bool bShowClose,
                                 QWidget *pParent)
    : QWidget(pParent)
    , mpOwner(pOwner)
{
    commonSetup(strMessage);
    setButton(mcpushbtnFirst, strButton1, bShow1);
    setButton(mcpushbtnSecond, strButton2, bShow2);
    mpushBtnClsAlrtView->setVisible(bShowClose);
    placeSliding();
    mpGeometryTimer->start(50);
    show();
}

// The parent argument is ignored, so no parent deletes this window. Neither timer is started: it
// does not move or fade.
CNUVAlertWindow::CNUVAlertWindow(CMainWindow *pOwner, const QString &strButton1, const QString &strButton2,
                                 const QString &strMessage, bool bShow1, bool bShow2, QWidget *)
    : QWidget(nullptr)
    , mpOwner(pOwner)
{
    commonSetup(strMessage);
    setButton(mcpushbtnFirst, strButton1, bShow1);
    setButton(mcpushbtnSecond, strButton2, bShow2);
    mpushBtnClsAlrtView->hide();
    const QRect oScreen = Screens::geometry(0);
    move((oScreen.width() - width()) / 2, (oScreen.height() - height()) / 2);
    show();
}

CNUVAlertWindow::~CNUVAlertWindow()
{
    delete mpGeometryTimer;
    delete mpOpacityTimer;
}

void CNUVAlertWindow::commonSetup(const QString &strMessage)
{
    // Must precede every use of the buttons and labels, as setupUi() creates them.
    setupUi(this);
    setWindowTitle(tr("ALERT"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    // Without an owner the buttons keep the form's style and the alert does not follow the
    // application's closing.
    if (mpOwner) {
        const QString strSheet = EngineWindow::pushButtonStyle(mpOwner);
        mcpushbtnFirst->setStyleSheet(strSheet);
        mcpushbtnSecond->setStyleSheet(strSheet);
        EngineWindow::onApplicationClosed(mpOwner, this, [this]() { CloseWindow(); });
    }
    mcBackLabel->setStyleSheet(
        QStringLiteral("border-color: rgb(240, 240, 240);border-style: outset;border-width: 3px;border-radius: 5px;"));
    // Notices carry peer text (chat, user and file names): shown as typed,
    // markup included, never interpreted.
    mcTextToSet->setPlainText(strMessage);
    mpGeometryTimer = new QTimer(this);
    connect(mpGeometryTimer, &QTimer::timeout, this, &CNUVAlertWindow::SlotUpdateGeometry);
    mpOpacityTimer = new QTimer(this);
    connect(mpOpacityTimer, &QTimer::timeout, this, &CNUVAlertWindow::SlotWndwOpacity);
}

void CNUVAlertWindow::setButton(QPushButton *pButton, const QString &strText, bool bShow)
{
    if (bShow) {
        pButton->setText(strText);
        pButton->show();
    } else {
        pButton->hide();
    }
}

// Just below the bottom edge of the available area, 10 px from its right.
void CNUVAlertWindow::placeSliding()
{
    const QRect oArea = Screens::availableGeometry();
    mnStartX = oArea.width() - width() - 10;
    mnStartY = oArea.height();
    setGeometry(mnStartX, mnStartY, width(), height());
}

void CNUVAlertWindow::SlotUpdateGeometry()
{
    const int nHeight = height();
    const int nTop = geometry().top();
    // Each tick lifts the window by a fifth of its height. From 1040 with height 150 the tops are
    // 1010, 980, 950, 920 and 890; the sixth tick finds 890 <= 1040 - 150 and stops.
    if (nTop <= mnStartY - nHeight) {
        mpGeometryTimer->stop();
        return;
    }
    setGeometry(mnStartX, nTop - nHeight / 5, width(), nHeight);
}

void CNUVAlertWindow::SlotShowMsgFlag()
{
    mpOpacityTimer->start(80);
}

void CNUVAlertWindow::SlotWndwOpacity()
{
    // Hovering restarts the fade: the opacity returns to 1.0 and loses one step in the same tick.
    // Left alone, the window is gone after about four seconds at most.
    if (underMouse())
        setWindowOpacity(1.0);
    if (windowOpacity() > 0) {
        setWindowOpacity(windowOpacity() - 0.02);
    } else {
        mpOpacityTimer->stop();
        close();
    }
}

void CNUVAlertWindow::CloseWindow()
{
    close();
}

void CNUVAlertWindow::closeEvent(QCloseEvent *pEvent)
{
    // Deletion waits for the event loop because close() may be running inside one of this object's
    // own slots. The alert must therefore live on the heap, and pointers to it dangle afterwards.
    deleteLater();
    pEvent->accept();
}
