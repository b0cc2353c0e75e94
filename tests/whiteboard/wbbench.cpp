// Figures for bench/whiteboard.sh: the cost of a pen segment as a page
// fills, a full redraw and an eraser sweep, each beside a plain graphics
// view that holds the same polygons. Prints one line per figure.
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
    QTest::qWaitForWindowExposed(oBoard.mpMainWidget);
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
static QString makePicture(const QString &strFolder, int nMegapixels)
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
    const QString strPath = strFolder + QStringLiteral("/picture%1mp.png").arg(nMegapixels);
    cImage.save(strPath, "PNG", 90);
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
    QTest::qWaitForWindowExposed(oBoard.mpMainWidget);
    const QSize cDesktop = Screens::desktop().size();
    std::printf("pictures on a %dx%d desktop\n", cDesktop.width(), cDesktop.height());
    for (int nMegapixels : {2, 16, 64}) {
        const QString strPath = makePicture(strFolder, nMegapixels);
        QList<double> lstBare, lstBoard, lstCopy;
        for (int nRun = 0; nRun < 3; ++nRun) {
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
        std::printf("picture of %2d MP (%lld kB file): board %8.1f ms   bare scaled read %8.1f ms   ratio %.2f "
                    "(goal: within 2x)   kept file %lld kB, written %.1f ms after the call\n",
                    nMegapixels, QFileInfo(strPath).size() / 1024, median(lstBoard), median(lstBare),
                    median(lstBoard) / qMax(0.001, median(lstBare)),
                    QFileInfo(oBoard.mcPictureCopies.readable(strKept)).size() / 1024, median(lstCopy));
        QFile::remove(strPath);
    }
    return 0;
}

int main(int argc, char **argv)
{
    QApplication oApp(argc, argv);
    const QString strMode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (strMode == QLatin1String("pages"))
        return pagesFigures(argc > 2 ? atoi(argv[2]) : 100);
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
