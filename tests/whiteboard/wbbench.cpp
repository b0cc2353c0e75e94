// Figures for bench/whiteboard.sh: the cost of a pen segment as a page
// fills, a full redraw and an eraser sweep, each beside a plain graphics
// view that holds the same polygons. Prints one line per figure.
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>

#include "WhiteBoardController.h"
#include "WhiteBoardView.h"

// The n-th point of a scribble that covers the page in rows.
static QPoint scribble(int n, const QRect &cArea)
{
    const int nPerRow = cArea.width() / 4;
    const int nRow = (n / nPerRow) % (cArea.height() / 6);
    return QPoint(cArea.left() + 4 * (n % nPerRow), cArea.top() + 6 * nRow + (n % 3));
}

static double renderMs(QGraphicsView *pView)
{
    QImage cImage(pView->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QElapsedTimer oTimer;
    oTimer.start();
    QPainter oPainter(&cImage);
    pView->render(&oPainter);
    oPainter.end();
    return oTimer.nsecsElapsed() / 1e6;
}

int main(int argc, char **argv)
{
    QApplication oApp(argc, argv);
    const int nMax = argc > 1 ? atoi(argv[1]) : 50000;
    WhiteBoardController oBoard(nullptr, nullptr);
    WhiteBoardView *pView = oBoard.mpView;
    pView->resize(oBoard.mrectPrimary.size());
    const QRect cArea = oBoard.mrectPrimary.adjusted(20, 20, -20, -20);
    const QPen cPen(Qt::red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

    QGraphicsScene oPlainScene(pView->sceneRect());
    QGraphicsView oPlainView(&oPlainScene);
    oPlainView.resize(pView->size());

    const int anMarks[] = {1000, 10000, 50000};
    const int nSample = 500;
    int nDrawn = 0;
    for (int nMark : anMarks) {
        if (nMark > nMax)
            break;
        // Fill up to the mark, timing the last nSample segments of each view.
        double dBoard = 0, dPlain = 0;
        for (; nDrawn < nMark; ++nDrawn) {
            const QPoint cFrom = scribble(nDrawn, cArea), cTo = scribble(nDrawn + 1, cArea);
            const bool bTimed = nDrawn >= nMark - nSample;
            QElapsedTimer oTimer;
            oTimer.start();
            pView->drawLineTo(cFrom, cTo, cPen, 0);
            if (bTimed)
                dBoard += oTimer.nsecsElapsed();
            oTimer.restart();
            QPolygonF cLine;
            cLine << cFrom << cTo;
            oPlainScene.addPolygon(cLine, cPen);
            if (bTimed)
                dPlain += oTimer.nsecsElapsed();
        }
        std::printf("segment at %6d segments: board %8.2f us   plain view %8.2f us\n", nMark,
                    dBoard / nSample / 1000.0, dPlain / nSample / 1000.0);
        if (nMark == 10000)
            std::printf("full redraw at %6d segments: board %8.2f ms   plain view %8.2f ms\n", nMark,
                        renderMs(pView), renderMs(&oPlainView));
        if (nMark == 50000) {
            // A sweep across the middle of the page, one pointer step at a time.
            const int nY = cArea.center().y();
            QElapsedTimer oTimer;
            oTimer.start();
            for (int x = cArea.left(); x < cArea.right(); x += 8)
                pView->eraserLineTo(QPointF(x, nY), QPointF(x + 8, nY));
            const double dBoardSweep = oTimer.nsecsElapsed() / 1e6;
            oTimer.restart();
            // The plain view removes and deletes what its index finds under
            // the same capsule, with no test of its own.
            int nFound = 0;
            for (int x = cArea.left(); x < cArea.right(); x += 8) {
                const QPolygonF cSweep = pView->lineToPolygon(QLineF(x, nY, x + 8, nY), 45.0);
                const QList<QGraphicsItem *> lstHit = oPlainScene.items(cSweep, Qt::IntersectsItemShape);
                nFound += lstHit.size();
                for (QGraphicsItem *pItem : lstHit) {
                    oPlainScene.removeItem(pItem);
                    delete pItem;
                }
            }
            const double dPlainSweep = oTimer.nsecsElapsed() / 1e6;
            std::printf("eraser sweep at %6d segments: board %8.2f ms (%d left)   plain view %8.2f ms (%d removed)\n",
                        nMark, dBoardSweep, pView->scene()->items().size(), dPlainSweep, nFound);
        }
    }
    return 0;
}
