// Figures for bench/whiteboard_frame.sh: the time per resize drag step of a
// selection frame around a 3840x2160 picture, beside reading and scaling
// that picture from disk at every step, and the page scan that ends every
// gesture with 20 pages of 1,000 items. Prints one line per figure.
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSvgItem>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <cstdio>

#include "WhiteBoardController.h"
#include "WhiteBoardItemRect.h"
#include "WhiteBoardItems.h"
#include "WhiteBoardScene.h"
#include "WhiteBoardView.h"

// Calls the frame's handlers directly, so the scene does no hit testing or delivery, and the
// caller must set mpItemUnderPress itself. A type that is neither press nor move goes out as a
// release.
static void sendToFrame(WhiteBoardItemRect *pFrame, QEvent::Type eType, const QPointF &cAt)
{
    QGraphicsSceneMouseEvent oEvent(eType);
    oEvent.setScenePos(cAt);
    oEvent.setScreenPos(cAt.toPoint());
    oEvent.setButton(Qt::LeftButton);
    // Qt's buttons() tells what is still held after the event, so a release reports none.
    oEvent.setButtons(eType == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
    if (eType == QEvent::GraphicsSceneMousePress)
        pFrame->mousePressEvent(&oEvent);
    else if (eType == QEvent::GraphicsSceneMouseMove)
        pFrame->mouseMoveEvent(&oEvent);
    else
        pFrame->mouseReleaseEvent(&oEvent);
}

// Averages nRounds releases into milliseconds per release; nRounds must be above zero. The one
// event object serves every round.
static double scanMs(WhiteBoardView *pView, int nRounds)
{
    QMouseEvent oRelease(QEvent::MouseButtonRelease, QPointF(10, 10), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QElapsedTimer oTimer;
    oTimer.start();
    for (int i = 0; i < nRounds; ++i) {
        // Gives every round the same starting flag, whatever the release before left in it.
        pView->mbStrokeMoved = false;
        pView->mouseReleaseEvent(&oRelease);
    }
    return oTimer.nsecsElapsed() / 1e6 / nRounds;
}

int main(int argc, char **argv)
{
    QApplication oApp(argc, argv);
    // The first argument is the number of drag steps. It must be above zero, as both drag times
    // are divided by it.
    const int nSteps = argc > 1 ? atoi(argv[1]) : 40;
    QTemporaryDir oDir;
    // Qt takes its temporary path from TMPDIR on Unix. Set before the controller exists, it puts
    // such files in oDir, which is removed at exit.
    qputenv("TMPDIR", oDir.path().toLocal8Bit());
    WhiteBoardController oBoard(nullptr, nullptr);
    WhiteBoardView *pView = oBoard.mpView;

    QImage cBig(3840, 2160, QImage::Format_RGB32);
    // Neighbouring pixels differ, so the PNG does not shrink to almost nothing as a flat picture
    // would. Pixel (300, 10) gets red 44, green 10 and blue 38.
    for (int y = 0; y < cBig.height(); ++y)
        for (int x = 0; x < cBig.width(); ++x)
            cBig.setPixel(x, y, qRgb(x & 255, y & 255, (x ^ y) & 255));
    const QString strPicture = oDir.path() + QStringLiteral("/big.png");
    cBig.save(strPicture, "PNG");

    pView->AddImgToview(strPicture, 100, 100, 800, 450, 0);
    WhiteBoardItems *pImage = pView->mpImageItem;
    // No press goes through the view here, so its pressed item and selected image are set by hand
    // before the frame is asked for.
    pView->mpPressedItem = pImage;
    pView->mpSelectedImage = pImage;
    WhiteBoardItemRect *pFrame = pView->frameImage(pImage);
    const QPointF cCorner = pFrame->mapToScene(pFrame->mpResizeHandle->pos() + QPointF(10, 10));
    // Must come before the press: it makes the drag a resize by the handle.
    pFrame->mpItemUnderPress = pFrame->mpResizeHandle;
    sendToFrame(pFrame, QEvent::GraphicsSceneMousePress, cCorner);
    QElapsedTimer oTimer;
    oTimer.start();
    // Offsets count from the corner, not from the step before: step 40 lies at (200, 120). Press
    // and release fall outside the timed part.
    for (int i = 1; i <= nSteps; ++i)
        sendToFrame(pFrame, QEvent::GraphicsSceneMouseMove, cCorner + QPointF(5 * i, 3 * i));
    const double dFrame = oTimer.nsecsElapsed() / 1e6 / nSteps;
    sendToFrame(pFrame, QEvent::GraphicsSceneMouseRelease, cCorner + QPointF(5 * nSteps, 3 * nSteps));
    const QString strSaved = pView->mmapImageToFile.value(pImage);

    // The same steps, the picture read from disk and scaled at every one.
    oTimer.restart();
    // Grows the size by the same 5 and 3 a step, so step 40 scales to 1000x570 after decoding the
    // whole file again.
    for (int i = 1; i <= nSteps; ++i) {
        const QImage cRead(strSaved);
        pImage->setPixmap(QPixmap::fromImage(
            cRead.scaled(800 + 5 * i, 450 + 3 * i, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
    }
    const double dReload = oTimer.nsecsElapsed() / 1e6 / nSteps;
    std::printf("resize drag step, 3840x2160 picture: %.2f ms (read once per drag); reading and scaling from disk "
                "at every step: %.2f ms\n",
                dFrame, dReload);

    // Clears the drag's leftovers, since the first scan below is meant to find empty pages.
    pView->dropFrame();
    oBoard.SlotEraseAll();
    // 20 pages of 1,000 stroke segments each.
    const QPen cPen(Qt::red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QList<QGraphicsScene *> lstPages;
    // Page 1 is the scene the view already shows; the others are entered under their number with
    // the controller and with their area in the view.
    for (int n = 1; n <= 20; ++n) {
        QGraphicsScene *pPage = n == 1 ? pView->scene() : new WhiteBoardScene(pView, nullptr);
        if (n > 1) {
            WhiteBoardController::pinPageRect(pPage, pView->sceneRect());
            oBoard.mmapPages.insert(n, pPage);
            pView->mmapPageToArea.insert(pPage, pView->sceneRect());
        }
        lstPages << pPage;
    }
    const int nRounds = 50;
    // Has to be measured before the strokes are drawn.
    const double dEmpty = scanMs(pView, nRounds);
    for (QGraphicsScene *pPage : qAsConst(lstPages)) {
        pView->setScene(pPage);
        for (int i = 0; i < 1000; ++i) {
            // Four bands of 250 segments, 200 apart: the last, i = 999, starts at (1613, 669).
            const QPoint cFrom(20 + (i * 7) % 1800, 20 + (i / 250) * 200 + i % 50);
            pView->drawLineTo(cFrom, cFrom + QPoint(6, 2), cPen, 0);
        }
    }
    pView->setScene(lstPages.first());
    const double dFull = scanMs(pView, nRounds);
    // Only the last page holds anything: every page is looked at.
    for (int n = 0; n < 19; ++n)
        lstPages.at(n)->clear();
    // The pages were cleared directly on their scenes, so the controller's mcPageTop is put back
    // to a default value before timing.
    oBoard.mcPageTop = CPageTop();
    const double dLast = scanMs(pView, nRounds);
    QElapsedTimer oPlain;
    oPlain.start();
    // Sums the items over all rounds; divided by nRounds it gives the count per round printed in
    // brackets.
    int nSeen = 0;
    for (int i = 0; i < nRounds; ++i)
        for (QGraphicsScene *pPage : qAsConst(lstPages))
            nSeen += pPage->items(pView->sceneRect(), Qt::ContainsItemShape).size();
    const double dPlain = oPlain.nsecsElapsed() / 1e6 / nRounds;
    std::printf("release page scan, 20 pages: %.3f ms all empty; %.3f ms 1,000 items on every page (the scan ends at "
                "page 1); %.3f ms only page 20 holds 1,000 items; a bare items() query of all 20 pages: %.3f ms (%d)\n",
                dEmpty, dFull, dLast, dPlain, nSeen / nRounds);
    return 0;
}
