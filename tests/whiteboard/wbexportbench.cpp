// Figures for bench/whiteboard_export.sh: a board of many full pages saved
// as PDF and as PNG pictures, the page change's picture store, and a bare
// QPdfWriter writing the same pages; then one page of 10k and 50k segments
// beside the same bare writer, with the growth. Prints one line per figure;
// exits non-zero when a file was not written or a reference's pages are not
// the board's.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QPainter>

#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QPdfWriter>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "WhiteBoardController.h"
#include "WBExport.h"
#include "WhiteBoardView.h"

// The n-th point of a scribble that covers the page in rows.
static QPoint scribble(int n, const QRect &cArea)
{
    const int nPerRow = cArea.width() / 4;
    const int nRow = (n / nPerRow) % (cArea.height() / 6);
    return QPoint(cArea.left() + 4 * (n % nPerRow), cArea.top() + 6 * nRow + (n % 3));
}

static double msSince(const QElapsedTimer &oTimer) { return oTimer.nsecsElapsed() / 1e6; }

namespace {
// The board's view at the primary screen's size over the white page a shown
// board has; the area the scribble covers and its pen.
WhiteBoardView *prepared(WhiteBoardController &oBoard)
{
    oBoard.mpView->resize(oBoard.mrectPrimary.size());
    oBoard.updateBackground();
    return oBoard.mpView;
}
QRect scribbleArea(const WhiteBoardController &oBoard) { return oBoard.mrectPrimary.adjusted(20, 20, -20, -20); }
QPen strokePen() { return QPen(Qt::red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

double median(QList<double> lstSamples)
{
    std::sort(lstSamples.begin(), lstSamples.end());
    return lstSamples.isEmpty() ? 0 : lstSamples.at(lstSamples.size() / 2);
}

// The bare reference of the board's PDF: a QPdfWriter set up as the board's
// export sets it up, each page's lines (vecPages) drawn into the same box
// over the page's background, with the same pen, in one call per page.
bool barePdf(const QString &strPath, const QVector<QVector<QLineF>> &vecPages, const QRectF &cSource,
             const QBrush &cBackground, const QPen &cPen)
{
    QSaveFile oFile(strPath);
    if (!oFile.open(QIODevice::WriteOnly))
        return false;
    QPdfWriter oWriter(&oFile);
    WBExport::preparePdf(oWriter);
    QPainter oPainter(&oWriter);
    const QRectF &cBox = WBExport::kcPictureBox;
    const double dRatio = qMin(cBox.width() / cSource.width(), cBox.height() / cSource.height());
    for (int p = 0; p < vecPages.size(); ++p) {
        if (p > 0)
            oWriter.newPage();
        oPainter.save();
        oPainter.setClipRect(cBox);
        oPainter.translate(cBox.topLeft());
        oPainter.scale(dRatio, dRatio);
        oPainter.translate(-cSource.topLeft());
        if (cBackground.style() != Qt::NoBrush)
            oPainter.fillRect(cSource, cBackground);
        oPainter.setPen(cPen);
        oPainter.drawLines(vecPages.at(p));
        oPainter.restore();
    }
    return oPainter.end() && WBExport::finish(oFile);
}

// One page of nSegments pen segments, exported as the
// board's Save does, and the same page written by a bare QPdfWriter that
// holds the lines itself: the same page set-up, box, background, pen and
// lines, drawn in one call. Both files are kept for the comparison of their
// pages.
struct OnePage
{
    QList<double> lstBoard, lstBare;
    bool bWritten = true;
};

void onePageRound(int nSegments, const QString &strOut, OnePage &oFigures)
{
    WhiteBoardController oBoard(nullptr, nullptr);
    WhiteBoardView *pView = prepared(oBoard);
    const QRect cArea = scribbleArea(oBoard);
    const QPen cPen = strokePen();
    // Strokes of 40 segments at places spread over the page, as a hand
    // writes them (the scribble's rows repeat exactly once the page is full,
    // which the PDF's compression would find cheaper than any writing).
    QVector<QLineF> vecLines;
    vecLines.reserve(nSegments);
    QRandomGenerator oPlaces(20240612);
    QPoint cAt;
    for (int n = 0; n < nSegments; ++n) {
        if (n % 40 == 0)
            cAt = QPoint(cArea.left() + int(oPlaces.bounded(qMax(1, cArea.width() - 160))),
                         cArea.top() + int(oPlaces.bounded(qMax(1, cArea.height()))));
        const QPoint cNext = cAt + QPoint(4, int(oPlaces.bounded(5)) - 2);
        pView->drawLineTo(cAt, cNext, cPen, 0);
        vecLines << QLineF(cAt, cNext);
        cAt = cNext;
    }
    QApplication::processEvents();
    const QString strBoard = strOut + QStringLiteral("/board-%1.pdf").arg(nSegments);
    QElapsedTimer oTimer;
    oTimer.start();
    oFigures.bWritten = oBoard.SaveFileAsPDF(strBoard) && oFigures.bWritten;
    oFigures.lstBoard << msSince(oTimer);

    const QRectF cSource = pView->sceneRect();
    const QBrush cBackground = oBoard.mpView->scene()->backgroundBrush();
    oTimer.restart();
    oFigures.bWritten = barePdf(strOut + QStringLiteral("/bare-%1.pdf").arg(nSegments), {vecLines}, cSource,
                                cBackground, cPen)
        && oFigures.bWritten;
    oFigures.lstBare << msSince(oTimer);
}

// The pages of two PDF files as poppler draws them, the same or not ("" when
// pdftoppm is not there).
QString samePages(const QString &strA, const QString &strB)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
        return QString();
    QByteArray abaPages[2];
    const QString astrFiles[2] = {strA, strB};
    for (int i = 0; i < 2; ++i) {
        QProcess oRun;
        oRun.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("72"), astrFiles[i]});
        if (!oRun.waitForFinished(60000) || oRun.exitCode() != 0)
            return QStringLiteral("could not be drawn");
        abaPages[i] = oRun.readAllStandardOutput();
    }
    return abaPages[0] == abaPages[1] && !abaPages[0].isEmpty() ? QStringLiteral("the same") : QStringLiteral("DIFFERENT");
}

// The one-page export at 10k and 50k segments, rounds taking turns.
int onePageFigures(const QString &strOut, int nRounds)
{
    const int anSizes[2] = {10000, 50000};
    OnePage aFigures[2];
    for (int nRound = 0; nRound < nRounds; ++nRound)
        for (int i = 0; i < 2; ++i)
            onePageRound(anSizes[i], strOut, aFigures[i]);
    int nResult = 0;
    double adBoard[2], adBare[2];
    for (int i = 0; i < 2; ++i) {
        adBoard[i] = median(aFigures[i].lstBoard);
        adBare[i] = median(aFigures[i].lstBare);
        const QString strSame = samePages(strOut + QStringLiteral("/board-%1.pdf").arg(anSizes[i]),
                                          strOut + QStringLiteral("/bare-%1.pdf").arg(anSizes[i]));
        std::printf("one-page PDF export at %5d segments (median of %d): board %8.2f ms (%s)   bare QPdfWriter, "
                    "same page %8.2f ms   ratio %.2f   pages %s\n",
                    anSizes[i], nRounds, adBoard[i], aFigures[i].bWritten ? "written" : "FAILED", adBare[i],
                    adBoard[i] / qMax(0.001, adBare[i]),
                    strSame.isEmpty() ? "not compared (no pdftoppm)" : qPrintable(strSame));
        if (!aFigures[i].bWritten || strSame == QLatin1String("DIFFERENT") || strSame == QLatin1String("could not be drawn"))
            nResult = 1;
    }
    const double dBoardGrowth = adBoard[1] / qMax(0.001, adBoard[0]);
    const double dBareGrowth = adBare[1] / qMax(0.001, adBare[0]);
    std::printf("one-page PDF export growth 10k -> 50k segments: board %.2fx   bare %.2fx   (goal: at most 5x: %s)\n",
                dBoardGrowth, dBareGrowth, dBoardGrowth <= 5.0 ? "met" : "NOT MET");
    return nResult;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication oApp(argc, argv);
    const int nPages = argc > 1 ? std::atoi(argv[1]) : 20;
    const int nSegments = argc > 2 ? std::atoi(argv[2]) : 5000;
    const QString strOut = QDir::tempPath() + QStringLiteral("/wbexportbench");
    QDir().mkpath(strOut);
    if (argc > 1 && QByteArray(argv[1]) == "onepage") {
        const int nResult = onePageFigures(strOut, argc > 2 ? std::atoi(argv[2]) : 5);
        QDir(strOut).removeRecursively();
        return nResult;
    }
    WhiteBoardController oBoard(nullptr, nullptr);
    WhiteBoardView *pView = prepared(oBoard);
    const QRect cArea = scribbleArea(oBoard);
    const QPen cPen = strokePen();

    double dStore = 0;
    for (int p = 1; p <= nPages; ++p) {
        if (p > 1) {
            QElapsedTimer oTimer;
            oTimer.start();
            oBoard.SlotAddNewPage();
            dStore += msSince(oTimer);
        }
        for (int n = 0; n < nSegments; ++n)
            pView->drawLineTo(scribble(n + 7 * p, cArea), scribble(n + 7 * p + 1, cArea), cPen, 0);
    }
    QElapsedTimer oTimer;
    oTimer.start();
    oBoard.SaveImgForEachPage(oBoard.mnCurrentPage);
    dStore += msSince(oTimer);
    std::printf("page store (grab + PNG) at %d segments: %8.2f ms per page\n", nSegments, dStore / nPages);

    oTimer.restart();
    const bool bPdf = oBoard.SaveFileAsPDF(strOut + QStringLiteral("/bench.pdf"));
    const double dPdf = msSince(oTimer);
    oTimer.restart();
    oBoard.SaveFileAfterCustomDialog(strOut + QStringLiteral("/bench.png"));
    const double dPng = msSince(oTimer);

    // The same pages written by a bare QPdfWriter that holds the lines.
    QVector<QVector<QLineF>> vecPages;
    for (int p = 1; p <= nPages; ++p) {
        QVector<QLineF> vecLines;
        vecLines.reserve(nSegments);
        for (int n = 0; n < nSegments; ++n)
            vecLines << QLineF(scribble(n + 7 * p, cArea), scribble(n + 7 * p + 1, cArea));
        vecPages << vecLines;
    }
    oTimer.restart();
    const bool bBare = barePdf(strOut + QStringLiteral("/bare.pdf"), vecPages, pView->sceneRect(),
                               oBoard.mmapPages.value(1)->backgroundBrush(), cPen);
    const double dBare = msSince(oTimer);
    const QString strSame = samePages(strOut + QStringLiteral("/bench.pdf"), strOut + QStringLiteral("/bare.pdf"));
    std::printf("PDF export, %d pages of %d segments: board %8.2f ms per page (%s)   bare QPdfWriter, same pages "
                "%8.2f ms per page (%s)   ratio %.2f   pages %s (no goal set)\n",
                nPages, nSegments, dPdf / nPages, bPdf ? "written" : "FAILED", dBare / nPages,
                bBare ? "written" : "FAILED", dPdf / qMax(0.001, dBare),
                strSame.isEmpty() ? "not compared (no pdftoppm)" : qPrintable(strSame));
    std::printf("PNG export, %d pages: %8.2f ms per page (%s)\n", nPages, dPng / nPages,
                oBoard.mbSaved ? "written" : "FAILED");
    QDir(strOut).removeRecursively();
    return bPdf && bBare && oBoard.mbSaved && strSame != QLatin1String("DIFFERENT")
            && strSame != QLatin1String("could not be drawn")
        ? 0
        : 1;
}
