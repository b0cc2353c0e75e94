/*
 * Shows a notice whose button, 10-second timer and owner's closing signal all end in CloseWindow,
 * which deletes it.
 */
#include "CTransAlertWindow.h"

#include "CMainWindow.h"

#include <QTimer>

CTransAlertWindow::CTransAlertWindow(CMainWindow *pOwner, QWidget *)
    : QWidget(nullptr)
    , mpOwner(pOwner)
{
    setupUi(this);
    setWindowTitle(tr("TRANSALERTWINDOW"));
    setWindowIcon(QIcon(QStringLiteral(":/l/icon-32x32.png")));
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint);
    setGeometry(20, 50, 585, 220);
    connect(mbtnClose, &QPushButton::clicked, this, &CTransAlertWindow::CloseWindow);
    if (mpOwner)
        connect(mpOwner, &CMainWindow::NUVAppClosed, this, &CTransAlertWindow::CloseWindow);
    QTimer::singleShot(10000, this, &CTransAlertWindow::CloseWindow);
}

void CTransAlertWindow::CloseWindow()
{
    close();
    // The owner's pointer is cleared only if it still names this notice; a newer one stays
    // registered.
    if (mpOwner && mpOwner->mpTransAlert == this)
        mpOwner->mpTransAlert = nullptr;
    deleteLater();
}
