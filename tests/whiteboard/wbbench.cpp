// Figures for bench/whiteboard.sh: the cost of a pen segment as a page
// fills and a full redraw beside a plain graphics view that holds the same
// polygons; the eraser's cost per removed segment beside a plain view and
// the bare removal; memory against pages; the placing of pictures beside a
// bare scaled read. Prints one line per figure; exits non-zero when a step
// fails.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTest>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CScreens.h"
#include "CWBMainWidget.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItems.h"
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

// Resident memory of this process in MB.
static double residentMb()
{
    QFile oStatus(QStringLiteral("/proc/self/status"));
    if (!oStatus.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &baLine : oStatus.readAll().split('\n'))
        if (baLine.startsWith("VmRSS:"))
            return baLine.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}

// Pages with a stroke each, added as the user does (the page left is
// stored with its thumbnail): resident memory against the page count.
static int pagesFigures(int nPages)
{
    WhiteBoardController oBoard(nullptr, nullptr);
    oBoard.showWindow(false);
    if (!QTest::qWaitForWindowExposed(oBoard.mpMainWidget, 20000)) {
        std::printf("FAILED: the board's window was not shown within 20 s\n");
        return 1;
    }
    const QRect cScreen = Screens::geometry(0);
    std::printf("pages on a %dx%d screen\n", cScreen.width(), cScreen.height());
    const QPen cPen(Qt::red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    double dFirst = 0;
    for (int n = 1; n <= nPages; ++n) {
        for (int i = 0; i < 40; ++i)
            oBoard.mpView->drawLineTo(QPoint(100 + 20 * i, 100 + 5 * n), QPoint(120 + 20 * i, 110 + 5 * n), cPen, 0);
        if (n == nPages)
            break;
        oBoard.SlotAddNewPage();
        QApplication::processEvents();
        if (n == 1)
            dFirst = residentMb();
        if (n == 10 || n == 30 || n == 50 || n == 100 || n + 1 == nPages)
            std::printf("resident after %3d pages: %8.1f MB   (%.2f MB per page after the first)\n", n + 1,
                        residentMb(), (residentMb() - dFirst) / n);
    }
    std::printf("goal: a few MB per page (the page's icon is kept at the panel's size)\n");
    return 0;
}

// A picture of about nMegapixels at 3:2 that compresses about as a photo
// does: a gradient with some noise.
static QString makePicture(const QString &strFolder, int nMegapixels, const char *pszFormat)
{
    const int nHeight = int(std::sqrt(nMegapixels * 1e6 / 1.5));
    const int nWidth = int(nHeight * 1.5);
    QImage cImage(nWidth, nHeight, QImage::Format_RGB32);
    QRandomGenerator oRandom(nMegapixels);
    for (int y = 0; y < nHeight; ++y) {
        auto *pLine = reinterpret_cast<QRgb *>(cImage.scanLine(y));
        for (int x = 0; x < nWidth; ++x) {
            const quint32 nNoise = oRandom.generate();
            pLine[x] = qRgb((x * 255 / nWidth + (nNoise & 15)) & 255, (y * 255 / nHeight + ((nNoise >> 4) & 15)) & 255,
                            (128 + ((nNoise >> 8) & 15)) & 255);
        }
    }
    // A camera's JPEG, or a PNG as Qt writes one by default (zlib's default
    // level).
    const bool bJpeg = qstrcmp(pszFormat, "JPEG") == 0;
    const QString strPath =
        strFolder + QStringLiteral("/picture%1mp.%2").arg(nMegapixels).arg(bJpeg ? QStringLiteral("jpg") : QStringLiteral("png"));
    cImage.save(strPath, pszFormat, bJpeg ? 90 : -1);
    return strPath;
}

static double median(QList<double> lstSamples)
{
    std::sort(lstSamples.begin(), lstSamples.end());
    return lstSamples.isEmpty() ? 0 : lstSamples.at(lstSamples.size() / 2);
}

// The time to put a picture file on the board beside a bare scaled read of
// the same file to the size of the desktop, in the same run. Both intervals
// end with the picture ready to be seen: the bare read with the decoded
// picture, the board's once the board's view has painted it. The board's
// own copy of the picture is written after that, on a thread of its own: it
// is waited for before the next read (so that no write runs beside a
// measured read) and its time is shown apart.
static int pictureFigures(const QString &strFolder)
{
    WhiteBoardController oBoard(nullptr, nullptr);
    oBoard.showWindow(false);
    if (!QTest::qWaitForWindowExposed(oBoard.mpMainWidget, 20000)) {
        std::printf("FAILED: the board's window was not shown within 20 s\n");
        return 1;
    }
    const QSize cDesktop = Screens::desktop().size();
    std::printf("pictures on a %dx%d desktop\n", cDesktop.width(), cDesktop.height());
    const struct
    {
        int nMegapixels;
        const char *pszFormat;
    } aPictures[] = {{2, "JPEG"}, {2, "PNG"}, {16, "JPEG"}, {64, "JPEG"}};
    for (const auto &oPicture : aPictures) {
        const int nMegapixels = oPicture.nMegapixels;
        const QString strPath = makePicture(strFolder, nMegapixels, oPicture.pszFormat);
        QList<double> lstBare, lstBoard, lstCopy;
        for (int nRun = 0; nRun < 5; ++nRun) {
            QElapsedTimer oTimer;
            oTimer.start();
            QImageReader oReader(strPath);
            const QSize cOwn = oReader.size();
            if (cOwn.width() > cDesktop.width() || cOwn.height() > cDesktop.height())
                oReader.setScaledSize(cOwn.scaled(cDesktop, Qt::KeepAspectRatio));
            const QImage cBare = oReader.read();
            lstBare << oTimer.nsecsElapsed() / 1e6;
            if (cBare.isNull())
                return 1;
            oBoard.mnImgX = 100;
            oBoard.mnImgY = 120;
            oBoard.mnImgWidth = 900;
            oBoard.mnImgHeight = 600;
            oTimer.restart();
            oBoard.SlotChkAndSetImg(strPath);
            oBoard.mpView->viewport()->repaint();
            lstBoard << oTimer.nsecsElapsed() / 1e6;
            if (!oBoard.mpView->mpImageItem || oBoard.mpView->mpImageItem->scene() != oBoard.mpView->scene())
                return 1;
            oBoard.mcPictureCopies.settleAll();
            lstCopy << oTimer.nsecsElapsed() / 1e6;
            // What the placement left queued (the page's own repaint) runs
            // before the next read.
            QApplication::processEvents();
            // Every placement is a new picture of the board.
            oBoard.mlstSavedImages.clear();
        }
        const QString strKept = oBoard.mpView->mmapImageToFile.value(oBoard.mpView->mpImageItem);
        std::printf("picture of %2d MP, %-4s (%lld kB file): board %8.1f ms   bare scaled read %8.1f ms   ratio %.2f "
                    "(goal: within 2x)   kept file %lld kB, written %.1f ms after the call\n",
                    nMegapixels, oPicture.pszFormat, QFileInfo(strPath).size() / 1024, median(lstBoard), median(lstBare),
                    median(lstBoard) / qMax(0.001, median(lstBare)),
                    QFileInfo(oBoard.mcPictureCopies.readable(strKept)).size() / 1024, median(lstCopy));
        QFile::remove(strPath);
    }
    return 0;
}

namespace {
// Shortest distance between the segments a-b and c-d, in closed form (the
// bare removal's own test, as the board decides which segments a sweep
// meets).
double pointToLine(const QPointF &cP, const QPointF &cA, const QPointF &cB)
{
    const QPointF cAB = cB - cA;
    const double dLength2 = QPointF::dotProduct(cAB, cAB);
    const double dT = dLength2 > 0 ? qBound(0.0, QPointF::dotProduct(cP - cA, cAB) / dLength2, 1.0) : 0.0;
    const QPointF cD = cP - (cA + dT * cAB);
    return std::sqrt(QPointF::dotProduct(cD, cD));
}
double side(const QPointF &cA, const QPointF &cB, const QPointF &cC)
{
    return (cB.x() - cA.x()) * (cC.y() - cA.y()) - (cB.y() - cA.y()) * (cC.x() - cA.x());
}
double lineDistance(const QPointF &cA, const QPointF &cB, const QPointF &cC, const QPointF &cD)
{
    const double d1 = side(cC, cD, cA), d2 = side(cC, cD, cB), d3 = side(cA, cB, cC), d4 = side(cA, cB, cD);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return 0.0;
    return std::min(std::min(pointToLine(cA, cC, cD), pointToLine(cB, cC, cD)),
                    std::min(pointToLine(cC, cA, cB), pointToLine(cD, cA, cB)));
}

struct EraserRun
{
    double dBoardUs = 0, dPlainUs = 0, dBareUs = 0; // per removed segment
    int nBoard = 0, nPlain = 0, nBare = 0;          // segments removed
};

// A page of nSegments pen segments in strokes of 40 (a hand's short lines
// at places spread over the page, in the order they were drawn), on the
// board, on a plain graphics view and on a bare one; then the same eraser
// sweeps down the page at eight places on each. The plain view removes
// what its index finds under the sweep's capsule (Qt's shape test); the
// bare removal asks the index for the capsule's rectangle, keeps the
// segments the board's closed-form test keeps, and removes them with the
// scene's own calls: what removing them costs Qt, the limit of any view.
EraserRun eraserRun(int nSegments)
{
    EraserRun oRun;
    WhiteBoardController oBoard(nullptr, nullptr);
    WhiteBoardView *pView = oBoard.mpView;
    pView->resize(oBoard.mrectPrimary.size());
    const QRectF cPage = pView->sceneRect();
    const QRect cArea = oBoard.mrectPrimary.adjusted(40, 40, -200, -40);
    const QPen cPen(Qt::red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    QGraphicsScene oPlain(cPage), oBare(cPage);
    QGraphicsView oPlainView(&oPlain), oBareView(&oBare);
    QRandomGenerator oPlaces(20240611);
    QPoint cAt;
    for (int n = 0; n < nSegments; ++n) {
        if (n % 40 == 0)
            cAt = QPoint(cArea.left() + int(oPlaces.bounded(cArea.width())),
                         cArea.top() + int(oPlaces.bounded(cArea.height())));
        const QPoint cNext = cAt + QPoint(4, (n % 5) - 2);
        pView->drawLineTo(cAt, cNext, cPen, 0);
        const QPolygonF cLine(QVector<QPointF>{QPointF(cAt), QPointF(cNext)});
        oPlain.addPolygon(cLine, cPen);
        oBare.addPolygon(cLine, cPen);
        cAt = cNext;
    }
    // As between the pointer events of the app: the new items polished,
    // the index brought up to date.
    QApplication::processEvents();
    for (QGraphicsScene *pScene : {pView->scene(), static_cast<QGraphicsScene *>(&oPlain),
                                   static_cast<QGraphicsScene *>(&oBare)})
        pScene->items(QRectF(0, 0, 1, 1));
    const double dWidth = BoardView::kdEraseWidth;
    QList<QLineF> lstSweeps;
    for (int i = 0; i < 8; ++i) {
        const double dX = cPage.left() + cPage.width() * (i + 0.5) / 8;
        for (double dY = cPage.top(); dY < cPage.bottom(); dY += 8)
            lstSweeps << QLineF(dX, dY, dX, dY + 8);
    }
    const int nBoardBefore = pView->scene()->items().size();
    QElapsedTimer oTimer;
    oTimer.start();
    for (const QLineF &cSweep : qAsConst(lstSweeps))
        pView->eraserLineTo(cSweep.p1(), cSweep.p2());
    const double dBoard = oTimer.nsecsElapsed() / 1e3;
    oRun.nBoard = nBoardBefore - pView->scene()->items().size();
    oTimer.restart();
    for (const QLineF &cSweep : qAsConst(lstSweeps)) {
        const QPolygonF cCapsule = BoardView::lineToPolygon(cSweep, dWidth);
        const QList<QGraphicsItem *> lstHit = oPlain.items(cCapsule, Qt::IntersectsItemShape);
        oRun.nPlain += lstHit.size();
        for (QGraphicsItem *pItem : lstHit) {
            oPlain.removeItem(pItem);
            delete pItem;
        }
    }
    const double dPlain = oTimer.nsecsElapsed() / 1e3;
    oTimer.restart();
    for (const QLineF &cSweep : qAsConst(lstSweeps)) {
        const QRectF cReach = BoardView::lineToPolygon(cSweep, dWidth).boundingRect();
        const QList<QGraphicsItem *> lstNear = oBare.items(cReach, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder);
        for (QGraphicsItem *pItem : lstNear) {
            const QPolygonF cLine = static_cast<QGraphicsPolygonItem *>(pItem)->polygon();
            if (lineDistance(cLine.first(), cLine.last(), cSweep.p1(), cSweep.p2()) > dWidth / 2.0)
                continue;
            oBare.removeItem(pItem);
            delete pItem;
            ++oRun.nBare;
        }
    }
    const double dBare = oTimer.nsecsElapsed() / 1e3;
    oRun.dBoardUs = dBoard / qMax(1, oRun.nBoard);
    oRun.dPlainUs = dPlain / qMax(1, oRun.nPlain);
    oRun.dBareUs = dBare / qMax(1, oRun.nBare);
    return oRun;
}
} // namespace

// The eraser's cost per removed segment on a page of 10k and of 50k
// segments, beside a plain view and the bare removal, in rounds that take
// turns (medians); the growth of each from 10k to 50k.
static int eraserFigures(int nRounds)
{
    QList<double> lstBoard[2], lstPlain[2], lstBare[2];
    EraserRun aLast[2];
    const int anSizes[2] = {10000, 50000};
    for (int nRound = 0; nRound < nRounds; ++nRound)
        for (int i = 0; i < 2; ++i) {
            const EraserRun oRun = eraserRun(anSizes[i]);
            if (oRun.nBoard == 0 || oRun.nPlain == 0 || oRun.nBare == 0) {
                std::printf("eraser at %d segments: FAILED, a sweep removed nothing (board %d, plain %d, bare %d)\n",
                            anSizes[i], oRun.nBoard, oRun.nPlain, oRun.nBare);
                return 1;
            }
            lstBoard[i] << oRun.dBoardUs;
            lstPlain[i] << oRun.dPlainUs;
            lstBare[i] << oRun.dBareUs;
            aLast[i] = oRun;
        }
    double adBoard[2], adPlain[2], adBare[2];
    for (int i = 0; i < 2; ++i) {
        adBoard[i] = median(lstBoard[i]);
        adPlain[i] = median(lstPlain[i]);
        adBare[i] = median(lstBare[i]);
        std::printf("eraser at %5d segments, per removed segment (median of %d): board %7.2f us (%d removed)   "
                    "plain view %7.2f us (%d)   bare removal %7.2f us (%d)\n",
                    anSizes[i], nRounds, adBoard[i], aLast[i].nBoard, adPlain[i], aLast[i].nPlain, adBare[i],
                    aLast[i].nBare);
    }
    const double dBoardGrowth = adBoard[1] / adBoard[0], dPlainGrowth = adPlain[1] / adPlain[0],
                 dBareGrowth = adBare[1] / adBare[0];
    std::printf("eraser growth 10k -> 50k segments, per removed segment: board %.2fx   plain view %.2fx   bare removal "
                "%.2fx\n",
                dBoardGrowth, dPlainGrowth, dBareGrowth);
    std::printf("goal: the board's growth no worse than the plain view's: %s; the bare removal (Qt's own removal of "
                "the same segments, the limit) grows %.2fx, the board %.2f of it\n",
                dBoardGrowth <= dPlainGrowth ? "met" : "NOT MET", dBareGrowth, dBoardGrowth / dBareGrowth);
    return 0;
}

int main(int argc, char **argv)
{
    QApplication oApp(argc, argv);
    const QString strMode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (strMode == QLatin1String("pages"))
        return pagesFigures(argc > 2 ? atoi(argv[2]) : 100);
    if (strMode == QLatin1String("eraser"))
        return eraserFigures(argc > 2 ? atoi(argv[2]) : 3);
    if (strMode == QLatin1String("pictures"))
        return pictureFigures(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath());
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
    }
    return 0;
}
