// Figures for bench/annotation.sh: on the desktop overlay, the cost of one
// pen segment and of one repaint as the overlay fills (10k, 25k and 50k
// segments) and of one eraser step at 10k, each beside a plain graphics
// view that holds the same polygons. Prints one line per figure.
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>

#include <cstdio>

#include "WBBoardView.h"
#include "WBDesktopAnnotationController.h"
#include "WhiteBoardController.h"

namespace {
// Pointer steps of a hand going back and forth in lines 5 pixels apart over
// the overlay, 3 pixels a step.
QPointF step(int n, const QRectF &cArea)
{
    const int nAcross = int(cArea.width()) / 3;
    const int nLine = n / nAcross;
    const int nAlong = nLine % 2 ? nAcross - 1 - n % nAcross : n % nAcross;
    return QPointF(cArea.left() + 3 * nAlong, cArea.top() + 5 * (nLine % int(cArea.height() / 5)));
}

// One repaint of the view's whole area, as the window system asks for it.
double repaintMs(QGraphicsView *pView)
{
    QImage cTarget(pView->size(), QImage::Format_ARGB32_Premultiplied);
    cTarget.fill(Qt::transparent);
    QElapsedTimer oClock;
    oClock.start();
    {
        QPainter oPainter(&cTarget);
        pView->render(&oPainter, QRectF(), pView->rect());
    }
    return oClock.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication oApp(argc, argv);
    WhiteBoardController oBoard(nullptr, nullptr);
    WBDesktopAnnotationController *pOverlay = oBoard.mpDesktopAnnotation;
    pOverlay->showWindow();
    WBBoardView *pView = pOverlay->mpBoardView;
    const QRectF cArea = QRectF(pView->rect()).adjusted(80, 20, -20, -20);
    QPen cPen(Qt::red, 3);
    cPen.setCapStyle(Qt::RoundCap);
    cPen.setJoinStyle(Qt::RoundJoin);

    QGraphicsScene oPlainScene(pView->sceneRect());
    QGraphicsView oPlainView(&oPlainScene);
    oPlainView.setGeometry(pView->geometry());
    // Both views are shown, as the overlay is: a shown view is told of
    // every change of its scene.
    oPlainView.show();

    const int anMarks[] = {10000, 25000, 50000};
    const int nTimed = 1000;
    int nDone = 0;
    for (int nMark : anMarks) {
        qint64 nOverlay = 0, nPlain = 0;
        for (; nDone < nMark; ++nDone) {
            const QPointF cFrom = step(nDone, cArea), cTo = step(nDone + 1, cArea);
            QElapsedTimer oClock;
            oClock.start();
            pView->drawLineTo(cFrom, cTo, cPen);
            const qint64 nOne = oClock.nsecsElapsed();
            oClock.restart();
            oPlainScene.addPolygon(QPolygonF() << cFrom << cTo, cPen);
            if (nDone >= nMark - nTimed) {
                nOverlay += nOne;
                nPlain += oClock.nsecsElapsed();
            }
        }
        std::printf("segment at %6d segments: overlay %8.2f us   plain view %8.2f us\n", nMark,
                    nOverlay / 1000.0 / nTimed, nPlain / 1000.0 / nTimed);
        std::printf("repaint at %6d segments: overlay %8.2f ms   plain view %8.2f ms\n", nMark, repaintMs(pView),
                    repaintMs(&oPlainView));
        if (nMark != 10000)
            continue;
        // One eraser step of 8 pixels down across the filled lines, on
        // copies of the two scenes as they are at 10k.
        const QPointF cFrom(cArea.center().x(), cArea.top()), cTo(cArea.center().x(), cArea.top() + 8);
        const int nBefore = pView->mpScene->items().size();
        QElapsedTimer oClock;
        oClock.start();
        pView->eraserLineTo(cFrom, cTo);
        const double dOverlay = oClock.nsecsElapsed() / 1e3;
        const int nTaken = nBefore - pView->mpScene->items().size();
        oClock.restart();
        const QPolygonF cBand = WBBoardView::lineToPolygon(QLineF(cFrom, cTo), pOverlay->mdEraserSize);
        const QList<QGraphicsItem *> lstHit = oPlainScene.items(cBand, Qt::IntersectsItemShape);
        for (QGraphicsItem *pItem : lstHit)
            delete pItem;
        const double dPlain = oClock.nsecsElapsed() / 1e3;
        std::printf("eraser step at %6d segments: overlay %8.2f us (%d taken)   plain view %8.2f us (%d taken)\n",
                    nMark, dOverlay, nTaken, dPlain, int(lstHit.size()));
        // The plain view goes on from the same count as the overlay.
        for (int i = 0; i < nTaken - int(lstHit.size()); ++i)
            oPlainScene.addPolygon(QPolygonF() << cFrom << cFrom, cPen);
    }
    return 0;
}
