// Figures for bench/whiteboard_export.sh: a board of many full pages saved
// as PDF and as PNG pictures, the page change's picture store, and a bare
// QPainter on a QPrinter drawing the same polygons into the same page box.
// Prints one line per figure.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>

#include "WhiteBoardController.h"
#include "WhiteBoardView.h"

// The n-th point of a scribble that covers the page in rows.
static QPoint scribble(int n, const QRect &cArea)
{
    const int nPerRow = cArea.width() / 4;
    const int nRow = (n / nPerRow) % (cArea.height() / 6);
    return QPoint(cArea.left() + 4 * (n % nPerRow), cArea.top() + 6 * nRow + (n % 3));
}

static double msSince(const QElapsedTimer &oTimer) { return oTimer.nsecsElapsed() / 1e6; }

int main(int argc, char **argv)
{
    QApplication oApp(argc, argv);
    const int nPages = argc > 1 ? std::atoi(argv[1]) : 20;
    const int nSegments = argc > 2 ? std::atoi(argv[2]) : 5000;
    const QString strOut = QDir::tempPath() + QStringLiteral("/wbexportbench");
    QDir().mkpath(strOut);
    WhiteBoardController oBoard(nullptr, nullptr);
    WhiteBoardView *pView = oBoard.mpView;
    pView->resize(oBoard.mrectPrimary.size());
    const QRect cArea = oBoard.mrectPrimary.adjusted(20, 20, -20, -20);
    const QPen cPen(Qt::red, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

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

    // The same polygons drawn straight onto a printer's pages, scaled into
    // the same box.
    QPrinter oPrinter(QPrinter::ScreenResolution);
    oPrinter.setOutputFormat(QPrinter::PdfFormat);
    oPrinter.setOutputFileName(strOut + QStringLiteral("/bare.pdf"));
    oPrinter.setPageSize(QPageSize(QPageSize::A4));
    oPrinter.setPageOrientation(QPageLayout::Landscape);
    oPrinter.setFullPage(true);
    oTimer.restart();
    QPainter oPainter(&oPrinter);
    const QRectF cSource = pView->sceneRect();
    const double dScale = qMin(820.0 / cSource.width(), 580.0 / cSource.height());
    for (int p = 1; p <= nPages; ++p) {
        if (p > 1)
            oPrinter.newPage();
        oPainter.save();
        oPainter.translate(10, 10);
        oPainter.scale(dScale, dScale);
        oPainter.translate(-cSource.topLeft());
        const QList<QGraphicsItem *> lstItems = oBoard.mmapPages.value(p)->items(Qt::AscendingOrder);
        for (QGraphicsItem *pItem : lstItems)
            if (auto *pPolygon = qgraphicsitem_cast<QGraphicsPolygonItem *>(pItem)) {
                oPainter.setPen(pPolygon->pen());
                oPainter.setBrush(pPolygon->brush());
                oPainter.drawPolygon(pPolygon->polygon());
            }
        oPainter.restore();
    }
    oPainter.end();
    const double dBare = msSince(oTimer);
    std::printf("PDF export, %d pages of %d segments: board %8.2f ms per page (%s)   bare QPainter on QPrinter %8.2f "
                "ms per page\n",
                nPages, nSegments, dPdf / nPages, bPdf ? "written" : "FAILED", dBare / nPages);
    std::printf("PNG export, %d pages: %8.2f ms per page (%s)\n", nPages, dPng / nPages,
                oBoard.mbSaved ? "written" : "FAILED");
    QDir(strOut).removeRecursively();
    return 0;
}
