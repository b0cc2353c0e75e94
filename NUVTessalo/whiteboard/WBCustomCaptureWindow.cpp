// The rubber-band capture window over a frozen picture of the screens.
#include "WBCustomCaptureWindow.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScreen>

#include "CScreens.h"
#include "WhiteBoardController.h"

WBCustomCaptureWindow::WBCustomCaptureWindow(WhiteBoardController *pController, QWidget *pParent)
    : QDialog(pParent), mpController(pController)
{
    setCursor(Qt::CrossCursor);
    // Made visible before the grab, it must not show in the picture.
    setWindowOpacity(0.0);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
}

WBCustomCaptureWindow::~WBCustomCaptureWindow()
{
    delete mpRubberBand;
}

int WBCustomCaptureWindow::execute(const QPixmap &cPicture)
{
    mpixScreen = cPicture;
    // Shown before exec, the window must be modal before it is mapped:
    // exec does not make a visible window modal.
    setWindowModality(Qt::ApplicationModal);
    if (Screens::count() > 1) {
        const int nWidth = Screens::geometry(0).width() + Screens::geometry(1).width();
        setGeometry(1, 1, nWidth, mpController ? mpController->mnMinScreenHeight : Screens::geometry(0).height());
        setVisible(true);
    } else {
        QScreen *pScreen = QGuiApplication::screenAt(QCursor::pos());
        if (!pScreen)
            pScreen = QGuiApplication::primaryScreen();
        setGeometry(pScreen->geometry());
        showFullScreen();
    }
    setWindowOpacity(1.0);
    return exec();
}

QPixmap WBCustomCaptureWindow::getSelectedPixmap() const
{
    if (!mpRubberBand)
        return QPixmap();
    return mpixScreen.copy(mpRubberBand->geometry());
}

void WBCustomCaptureWindow::mousePressEvent(QMouseEvent *pEvent)
{
    if (mbSelecting)
        return;
    mptOrigin = pEvent->pos();
    mbSelecting = true;
    if (!mpRubberBand)
        mpRubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    mpRubberBand->setGeometry(QRect(mptOrigin, QSize()));
    mpRubberBand->show();
    pEvent->accept();
    if (mpController) {
        mpController->mnImgX = mptOrigin.x();
        mpController->mnImgY = mptOrigin.y();
    }
}

void WBCustomCaptureWindow::mouseMoveEvent(QMouseEvent *pEvent)
{
    if (mbSelecting && mpRubberBand)
        mpRubberBand->setGeometry(QRect(mptOrigin, pEvent->pos()).normalized());
    pEvent->accept();
}

void WBCustomCaptureWindow::mouseReleaseEvent(QMouseEvent *pEvent)
{
    mbSelecting = false;
    pEvent->accept();
    if (!mpRubberBand)
        return;
    mpRubberBand->hide();
    const QRect cBand = mpRubberBand->geometry();
    if (cBand.right() - cBand.left() > 4 || cBand.bottom() - cBand.top() > 4)
        accept();
}

void WBCustomCaptureWindow::keyPressEvent(QKeyEvent *pEvent)
{
    if (pEvent->key() != Qt::Key_Escape) {
        pEvent->accept();
        return;
    }
    mbSelecting = false;
    if (mpRubberBand)
        mpRubberBand->hide();
    pEvent->accept();
    reject();
}

void WBCustomCaptureWindow::paintEvent(QPaintEvent *)
{
    QPainter oPainter(this);
    oPainter.drawPixmap(1, 1, mpixScreen);
}

// The window keeps the place execute gave it.
void WBCustomCaptureWindow::showEvent(QShowEvent *pEvent)
{
    QDialog::showEvent(pEvent);
}
