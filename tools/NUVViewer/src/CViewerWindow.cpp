/*
 * Keeps a list of native child windows and lays them out anew in a grid whenever one is added or
 * removed. The first tile brings the full-screen window up and removing the last hides it, so
 * callers never show it themselves. Notices use a separate top-level label and appear even while
 * this window is hidden.
 */
#include "CViewerWindow.h"

#include "CStackOrder.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <cmath>

CViewerWindow::CViewerWindow(QWidget *pParent) : QWidget(pParent), mpGrid(new QGridLayout(this))
{
    setWindowTitle(QStringLiteral("NUVViewer"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    QPalette oPalette = palette();
    oPalette.setColor(QPalette::Window, Qt::black);
    setPalette(oPalette);
    setAutoFillBackground(true);
    setCursor(Qt::BlankCursor);
    mpGrid->setContentsMargins(0, 0, 0, 0);
    mpGrid->setSpacing(2);

    mpNotice = new QLabel;
    mpNotice->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    mpNotice->setAlignment(Qt::AlignCenter);
    mpNotice->setStyleSheet(QStringLiteral("QLabel { background: #202020; color: white; font-size: 28px;"
                                           " padding: 16px; border: 2px solid #808080; }"));
}

// To be called before the first tile, because setWindowFlags hides a visible window.
void CViewerWindow::keepUnderStayOnTop()
{
    mbUnderStayOnTop = true;
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
}

QWidget *CViewerWindow::addTile()
{
    QWidget *pTile = new QWidget(this);
    pTile->setAttribute(Qt::WA_NativeWindow);
    pTile->setAttribute(Qt::WA_DontCreateNativeAncestors);
    QPalette oPalette = pTile->palette();
    oPalette.setColor(QPalette::Window, Qt::black);
    pTile->setPalette(oPalette);
    pTile->setAutoFillBackground(true);
    mlstTiles.append(pTile);
    relayout();
    showOnRoomDisplay();
    pTile->show();
    // Makes sure the native window exists before the caller hands its id to libvlc.
    pTile->winId();
    return pTile;
}

// A tile not in the list is ignored. It leaves the list first, so that relayout does not place it
// again.
void CViewerWindow::removeTile(QWidget *pTile)
{
    if (!mlstTiles.removeOne(pTile))
        return;
    mpGrid->removeWidget(pTile);
    pTile->deleteLater();
    relayout();
    if (mlstTiles.isEmpty())
        hide();
}

void CViewerWindow::relayout()
{
    for (QWidget *pTile : mlstTiles)
        mpGrid->removeWidget(pTile);
    const int nCount = mlstTiles.size();
    // The square root rounded up: 2 tiles give 2 columns side by side, and 3 or 4 give 2 columns
    // and 2 rows, with index 2 at row 1, column 0.
    const int nColumns = nCount <= 1 ? 1 : int(std::ceil(std::sqrt(double(nCount))));
    for (int i = 0; i < nCount; ++i)
        mpGrid->addWidget(mlstTiles.at(i), i / nColumns, i % nColumns);
}

void CViewerWindow::showOnRoomDisplay()
{
    if (isVisible())
        return;
    // The room display is the primary screen.
    if (QScreen *pScreen = QGuiApplication::primaryScreen())
        setGeometry(pScreen->geometry());
    showFullScreen();
    // A plain raise() serves both the window that stays on top and the case where
    // raiseBelowStayOnTop returns false.
    if (!mbUnderStayOnTop || !StackOrder::raiseBelowStayOnTop(winId()))
        raise();
}

void CViewerWindow::showNotice(const QString &strText, int nSeconds)
{
    mpNotice->setText(strText);
    mpNotice->adjustSize();
    if (QScreen *pScreen = QGuiApplication::primaryScreen()) {
        const QRect oArea = pScreen->geometry();
        mpNotice->move(oArea.center().x() - mpNotice->width() / 2, oArea.top() + oArea.height() / 10);
    }
    mpNotice->show();
    mpNotice->raise();
    QTimer::singleShot(nSeconds * 1000, mpNotice, [this, strText]() {
        // A later notice with another text must not be hidden by the timer of the earlier one.
        if (mpNotice->text() == strText)
            mpNotice->hide();
    });
}
