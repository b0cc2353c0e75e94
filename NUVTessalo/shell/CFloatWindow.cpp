/*
 * Keeps a small window on top of the others whose look and click depend on isGatewayRole(). In
 * that role it is an icon at the bottom left that brings the main window back; otherwise it is a
 * button at the top right that asks before stopping the collaboration. Press, move and release
 * share mbMoved to tell a drag from a click, and a click ends in clicked(). The constructor fixes
 * the layout once, while clicked() asks for the role again.
 */
#include "CFloatWindow.h"

#include "CAlertBox.h"
#include "CMainWindow.h"
#include "CNUVMaster.h"
#include "CScreens.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

CFloatWindow::CFloatWindow(CMainWindow *pOwner, QWidget *)
    : QWidget(nullptr)
    , mpOwner(pOwner)
{
    setObjectName(QStringLiteral("CFloatWindow"));
    setMaximumSize(94, 40);
    setMinimumSize(40, 40);
    QPalette oPalette = palette();
    oPalette.setColor(QPalette::Base, Qt::white);
    oPalette.setColor(QPalette::Window, QColor(128, 128, 128));
    setPalette(oPalette);
    setWindowOpacity(0.5);

    mlblFrame = new QFrame(this);
    mlblFrame->setObjectName(QStringLiteral("mlblFrame"));
    mlblFrame->setFrameShape(QFrame::StyledPanel);
    mlblFrame->setFrameShadow(QFrame::Raised);
    mlabelIcon = new QLabel(mlblFrame);
    mlabelIcon->setObjectName(QStringLiteral("mlabelIcon"));
    mlabelIcon->setGeometry(0, 0, 40, 40);
    mlabelIcon->setPixmap(QPixmap(QStringLiteral(":/l/icon-60x60.png")));
    mlabelIcon->setScaledContents(true);
    mlabelIcon->setAlignment(Qt::AlignCenter);
    mlblText = new QLabel(mlblFrame);
    mlblText->setObjectName(QStringLiteral("mlblText"));
    mlblText->setGeometry(12, 10, 16, 16);
    mlblText->setAlignment(Qt::AlignCenter);
    mlblText->hide();
    setWindowTitle(QStringLiteral("Tessalo"));

    QFont oFont = QApplication::font();
    oFont.setPointSize(10);
    setFont(oFont);
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    if (mpOwner)
        connect(mpOwner.data(), &CMainWindow::NUVAppClosed, this, &CFloatWindow::CloseWindow);

    const QRect cScreen = Screens::geometry(0);
    if (isGatewayRole()) {
        setWindowTitle(tr("QUICKLAUNCH"));
        setWindowOpacity(0.5);
        // The maximum size keeps it 40 high in the bottom-left corner.
        setGeometry(1, cScreen.height() - 43, 42, 42);
        // Reads the size back instead of using 42 x 42, because the maximum size has cut the
        // height to 40.
        mlblFrame->setGeometry(0, 0, width(), height());
    } else {
        setWindowTitle(tr("COLLABORATION"));
        setWindowOpacity(1.0);
        // Must come before setGeometry(), or the earlier limit of 94 x 40 would cut the window
        // down. On a screen 1920 wide it then starts at x = 1795 and leaves 5 free at the right.
        setMaximumSize(120, 100);
        setGeometry(cScreen.width() - 125, 25, 120, 100);
        mlblFrame->setGeometry(0, 0, width(), height());
        mlblFrame->setStyleSheet(QStringLiteral(
            "background-color: rgb(219, 219, 219);border-color: rgb(255, 0, 0);border-style: outset;"
            "border-width: 2px;border-radius: 10px;"));
        mlabelIcon->setPixmap(QPixmap(QStringLiteral(":/l/stopcollaboration.png")));
        mlabelIcon->setGeometry(20, 10, 80, 60);
        mlabelIcon->setStyleSheet(QStringLiteral("border-style: none;"));
        mlblText->setGeometry(5, 70, 110, 20);
        mlblText->setFont(oFont);
        if (mpOwner)
            mlblText->setStyleSheet(mpOwner->StyleLoader().LoadLabelNoBorderCss());
        mlblText->setText(tr("Stop Collaboration"));
        mlblText->show();
    }
    // Changing window flags hides a widget that is already visible, so show() has to follow.
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint
                   | Qt::CustomizeWindowHint);
    show();
}

QString CFloatWindow::StopQuestion()
{
    return tr("Would you like to stop collaboration?");
}

bool CFloatWindow::isGatewayRole() const
{
    return mpOwner && mpOwner->Master() && mpOwner->Master()->mbGateway;
}

void CFloatWindow::CloseWindow()
{
    close();
    // Clears the owner's pointer only if it still refers to this window, so a newer one is not
    // forgotten.
    if (mpOwner && mpOwner->mpFloatWindow == this)
        mpOwner->mpFloatWindow = nullptr;
    // Deletion waits for the event loop because clicked() gets here from this window's own mouse
    // handler, which is still running.
    deleteLater();
}

void CFloatWindow::mousePressEvent(QMouseEvent *pEvent)
{
    mcPressPoint = pEvent->pos();
    mcPressPosition = pEvent->globalPos();
    mbMoved = false;
}

void CFloatWindow::mouseMoveEvent(QMouseEvent *pEvent)
{
    move(pEvent->globalPos() - mcPressPoint);
    const QPoint cTravel = pEvent->globalPos() - mcPressPosition;
    // Once set, mbMoved stays set until the next press, so dragging away and back to the start
    // does not count as a click.
    if (qAbs(cTravel.x()) > knDragThreshold || qAbs(cTravel.y()) > knDragThreshold)
        mbMoved = true;
}

void CFloatWindow::mouseReleaseEvent(QMouseEvent *)
{
    if (mbMoved)
        return;
    clicked();
}

void CFloatWindow::clicked()
{
    if (!mpOwner)
        return;
    if (isGatewayRole()) {
        if (mpOwner->width() == 20) {
            mpOwner->onSlotNUVLogoClicked(true);
        } else {
            mpOwner->raise();
            mpOwner->activateWindow();
            mpOwner->show();
        }
        return;
    }
    QMessageBox oBox;
    AlertBox::prepare(oBox, tr("ALERT"), StopQuestion(), AlertBox::AddOnTop | AlertBox::Picture,
                      QStringLiteral("StopCollaborationQuestion"));
    QPushButton *pYes = oBox.addButton(tr("Yes"), QMessageBox::YesRole);
    oBox.addButton(tr("Cancel"), QMessageBox::RejectRole);
    oBox.setDefaultButton(pYes);
    oBox.exec();
    // Cancel and closing the box both fail the first test. The owner is tested again because
    // exec() runs its own event loop, in which other things can happen before the answer.
    if (oBox.clickedButton() != pYes || !mpOwner)
        return;
    mpOwner->StopCollabration();
    // The collaboration is over, so its button goes too.
    CloseWindow();
}
