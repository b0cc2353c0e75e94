/*
 * Draws, erases, places and frames the items of a board page, and repeats strokes, erasing and
 * finished texts on a partner page, which is either shown by the other view or reached directly
 * while unseen. An item added to a page is noted in the controller's mcPageTop record, and one
 * taken off is reported there first, because new items get their stacking value from that record.
 * Pictures are also held in maps by name, file and page, which must let go of a picture before it
 * is deleted. In arrow mode a press picks an item, moves drag it, and the release frames it.
 */
#include "BoardView.h"

#include <QCursor>
#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageReader>
#include <QFontMetrics>
#include <QGraphicsPolygonItem>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QPixmap>
#include <QPainterPath>
#include <QRubberBand>
#include <QSet>
#include <QSizeGrip>
#include <QTextCursor>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTouchEvent>
#include <QtMath>

#include <cerrno>

#include "BoardScene.h"
#include "CNUVFunc.h"
#include "CWBMainWidget.h"
#include "PictureCopies.h"
#include "StrokeSegment.h"
#include "WhiteBoardController.h"
#include "WhiteBoardItemRect.h"
#include "WhiteBoardItems.h"

BoardView::BoardView(WhiteBoardController *pController, QWidget *pParent) : QGraphicsView(pParent)
{
    init();
    mpController = pController;
    // The position in this array is the number colourIndex returns, and that number picks the slot
    // in mpStrokeItems that a colour's strokes use.
    mcPenColours[0] = QColor(255, 0, 0);
    mcPenColours[1] = QColor(0, 255, 0);
    mcPenColours[2] = QColor(0, 0, 255);
    mcPenColours[3] = QColor(255, 255, 0);
    mcPenColours[4] = QColor(0, 0, 0);
    mpSizeGrip = new QSizeGrip(this);
}

// What lies on no page is freed by no page: a text's frame waiting to be
// shown, and the closed pictures. A frame on a page goes with the page;
// every record that names them goes with this view.
BoardView::~BoardView()
{
    for (WhiteBoardItemRect *pFrame : frames())
        if (!pFrame->scene())
            delete pFrame;
    qDeleteAll(mmapPageToClosed);
}

void BoardView::init()
{
    setWindowFlags(Qt::FramelessWindowHint);
    setFrameStyle(0);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setAcceptDrops(true);
    setOptimizationFlag(QGraphicsView::IndirectPainting, true);
    setCacheMode(QGraphicsView::CacheBackground);
    unsetCursor();
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    // Without this attribute Qt sends the viewport no touch events, and viewportEvent would not
    // see the two fingers.
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
    mcFont.setFamily(QStringLiteral("Verdana"));
    mcFont.setPointSize(10);
    mpTextItem = nullptr;
    initialisePenForDrawing();
    mbPenMode = mbStrokeMoved = mbButtonDown = mbEraserMode = false;
    mbSelectorMode = mbTextArmed = mbTextEditing = mbImageMode = false;
}

// The page's background brush is white (the controller keeps it so); without
// the translucent attribute the view paints no background at all.
void BoardView::drawBackground(QPainter *pPainter, const QRectF &cRect)
{
    if (testAttribute(Qt::WA_TranslucentBackground))
        QGraphicsView::drawBackground(pPainter, cRect);
}

// Fills the colour slots with items that lie on no page. A slot is therefore not null before the
// first stroke of its colour, which drawOnPartner relies on when it raises the slot's item.
void BoardView::initialisePenForDrawing()
{
    for (int i = 0; i < knColours; ++i) {
        // The new placeholders replace the old ones in the pointers first, so
        // no pointer is left on a deleted placeholder.
        auto pFresh = std::make_unique<QGraphicsPolygonItem>();
        mpStrokeItems[i] = pFresh.get();
        mcPlaceholders[i] = std::move(pFresh);
    }
}

// Choosing the pen ends the eraser and selector modes, just as setEraserSize ends the pen and
// selector modes, so after either call one of the three is on.
void BoardView::setPenForDrawing(const QPen &cPen)
{
    mcPen = cPen;
    mbPenMode = true;
    mbEraserMode = false;
    mbSelectorMode = false;
}

void BoardView::setEraserSize(double dSize)
{
    mdEraserSize = dSize;
    mbEraserMode = true;
    mbPenMode = false;
    mbSelectorMode = false;
}

// The capsule about a line: two straight sides at half the width, closed by
// half circles about both end points; a point gives a full circle.
QPolygonF BoardView::lineToPolygon(const QLineF &cLine, const double &dWidth)
{
    // QLineF and arcTo both count angles counter-clockwise on screen, so the same angle serves for
    // sides and arcs. The line (0,0)-(10,0) of width 4 has angle 0, which gives dC 0, dS 1 and dH
    // 2: the path goes from (0,-2) to (10,-2), round to (10,2), back to (0,2) and round to (0,-2).
    const double dAngle = cLine.angle();
    const double dTheta = (90.0 - dAngle) * M_PI / 180.0;
    const double dC = qCos(dTheta);
    const double dS = qSin(dTheta);
    const double dH = 0.5 * dWidth;
    const double dX1 = cLine.x1(), dY1 = cLine.y1(), dX2 = cLine.x2(), dY2 = cLine.y2();
    QPainterPath cPath;
    cPath.moveTo(dX1 - dH * dC, dY1 - dH * dS);
    cPath.lineTo(dX2 - dH * dC, dY2 - dH * dS);
    cPath.arcTo(QRectF(dX2 - dH, dY2 - dH, dWidth, dWidth), dAngle + 90.0, -180.0);
    cPath.lineTo(dX1 + dH * dC, dY1 + dH * dS);
    cPath.arcTo(QRectF(dX1 - dH, dY1 - dH, dWidth, dWidth), dAngle - 90.0, -180.0);
    cPath.closeSubpath();
    return cPath.toFillPolygon(QTransform());
}

// Finds the pen's colour among mcPenColours by its name; -1 means there is no slot for it, and
// drawOnPartner then draws nothing. QColor::name() leaves the alpha out, so alpha is tested first:
// opaque blue gives 2, the same blue half transparent gives -1.
int BoardView::colourIndex(const QPen &cPen) const
{
    const QColor cColour = cPen.color();
    if (cColour.alpha() != 255)
        return -1;
    const QString strName = cColour.name();
    for (int i = 0; i < knColours; ++i)
        if (mcPenColours[i].name() == strName)
            return i;
    return -1;
}

// The stacking value for a new topmost item: 1 on an empty page, otherwise one above the recorded
// top, so a top of 7 gives 8. The answer comes from mcPageTop, which is why added items have to be
// noted there.
double BoardView::valueAbove(QGraphicsScene *pPage) const
{
    bool bEmpty = true;
    const double dTop = mpController->mcPageTop.topValue(pPage, &bEmpty);
    return bEmpty ? 1.0 : dTop + 1.0;
}

// Keeps the item's value and the page record in step; setting the value alone would let a later
// valueAbove work from an old top.
void BoardView::raise(QGraphicsItem *pItem, double dZ) const
{
    pItem->setZValue(dZ);
    mpController->mcPageTop.noteRaised(pItem);
}

// The page owns the new segment from addItem on. It becomes pOwner's current item for the colour,
// but it is not entered in mmapPageToStrokes here: the caller does that, as drawOnPartner shows.
QGraphicsPolygonItem *BoardView::addSegment(BoardView *pOwner, QGraphicsScene *pPage, int nColour,
                                            const QPoint &cFrom, const QPoint &cTo, const QPen &cPen)
{
    QPolygonF cLine;
    cLine << QPointF(cFrom) << QPointF(cTo);
    auto *pSegment = new StrokeSegment(cLine);
    pSegment->setPen(QPen());
    pSegment->setBrush(QBrush());
    pPage->addItem(pSegment);
    pSegment->setPen(cPen);
    mpController->mcPageTop.noteRaised(pSegment);
    pOwner->mpStrokeItems[nColour] = pSegment;
    return pSegment;
}

void BoardView::eraserLineTo(const QPointF &cFrom, const QPointF &cTo)
{
    if (!scene())
        return;
    // The coordinates are cut toward zero to whole units before they are carried, so (12.9, -3.7)
    // goes on as (12, -3).
    QPointF cA(int(cFrom.x()), int(cFrom.y()));
    QPointF cB(int(cTo.x()), int(cTo.y()));
    carryEraserPoints(cA, cB);
    eraseOn(scene(), cA, cB);
}

// The same as eraserLineTo for a page that this view is not showing: the page has to be given, and
// the points go through the carry rule for unseen pages.
void BoardView::eraserLineToUnseenScene(const QPointF &cFrom, const QPointF &cTo, QGraphicsScene *pScene)
{
    if (!pScene)
        return;
    QPointF cA(int(cFrom.x()), int(cFrom.y()));
    QPointF cB(int(cTo.x()), int(cTo.y()));
    carryUnseenEraserPoints(cA, cB);
    eraseOn(pScene, cA, cB);
}

namespace {
// Projects cP onto the line and holds the foot of the perpendicular between the two ends. For the
// segment (0,0)-(10,0), the point (3,4) gives dT 0.3 and distance 4, while (13,4) gives 1.3,
// bounded to 1, and distance 5 from the end. A segment of no length leaves dT at 0 and gives the
// distance to cA.
double pointToSegment(const QPointF &cP, const QPointF &cA, const QPointF &cB)
{
    const QPointF cAB = cB - cA;
    const double dLength2 = QPointF::dotProduct(cAB, cAB);
    double dT = dLength2 > 0 ? QPointF::dotProduct(cP - cA, cAB) / dLength2 : 0.0;
    dT = qBound(0.0, dT, 1.0);
    const QPointF cD = cP - (cA + dT * cAB);
    return qSqrt(QPointF::dotProduct(cD, cD));
}

// The sign tells on which side of the line through cA and cB the point cC lies; 0 means on the
// line.
double cross(const QPointF &cA, const QPointF &cB, const QPointF &cC)
{
    return (cB.x() - cA.x()) * (cC.y() - cA.y()) - (cB.y() - cA.y()) * (cC.x() - cA.x());
}
} // namespace

// Shortest distance between the segments a-b and c-d (0 where they cross).
double BoardView::segmentDistance(const QPointF &cA, const QPointF &cB, const QPointF &cC, const QPointF &cD)
{
    // Two segments cross when the ends of each lie strictly on opposite sides of the other.
    // Segments that only touch, or that overlap on one line, give a zero among these products and
    // fall through to the end point distances, which then come out as 0. For segments that do not
    // meet, the shortest distance always involves an end point.
    const double d1 = cross(cC, cD, cA), d2 = cross(cC, cD, cB), d3 = cross(cA, cB, cC), d4 = cross(cA, cB, cD);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return 0.0;
    return qMin(qMin(pointToSegment(cA, cC, cD), pointToSegment(cB, cC, cD)),
                qMin(pointToSegment(cC, cA, cB), pointToSegment(cD, cA, cB)));
}

// Whole segments whose centre line meets the sweep leave the page; their pen
// width does not count. They are deleted once nothing of this view's screen
// refers to them any more.
void BoardView::eraseOn(QGraphicsScene *pPage, QPointF cFrom, QPointF cTo)
{
    const QPolygonF cSweep = lineToPolygon(QLineF(cFrom, cTo), kdEraseWidth);
    // The index gives what lies near the sweep; the test below decides, so
    // no item's outline is built for it.
    const QList<QGraphicsItem *> lstCandidates =
        pPage->items(cSweep.boundingRect(), Qt::IntersectsItemBoundingRect, Qt::AscendingOrder);
    // Deleting waits until the candidates have been tested, so no pointer in the list is followed
    // after its item has gone.
    QSet<QGraphicsPolygonItem *> lstTouched;
    for (QGraphicsItem *pItem : lstCandidates) {
        // Only polygon items are considered, so texts and pictures under the sweep stay.
        if (pItem->type() != QGraphicsPolygonItem::Type)
            continue;
        auto *pSegment = static_cast<QGraphicsPolygonItem *>(pItem);
        // The sweep is given in page coordinates, so the segment's own points are brought there
        // before anything is measured.
        const QPolygonF cPoints = pSegment->sceneTransform().map(pSegment->polygon());
        if (cPoints.isEmpty())
            continue;
        // The sweep is the capsule about the movement: the centre line meets
        // it exactly when it comes within half the erase width of the
        // movement; the outline of lineToPolygon, flattened, differs from
        // that by a fraction of a unit. The test in closed form keeps a sweep
        // over a full page cheap.
        bool bTouched = false;
        for (int i = 0; i + 1 < cPoints.size() && !bTouched; ++i)
            bTouched = segmentDistance(cPoints.at(i), cPoints.at(i + 1), cFrom, cTo) <= kdEraseWidth / 2.0;
        // A single point has no neighbour for the loop above; it is measured as a segment of no
        // length.
        if (cPoints.size() == 1)
            bTouched = segmentDistance(cPoints.first(), cPoints.first(), cFrom, cTo) <= kdEraseWidth / 2.0;
        if (bTouched)
            lstTouched.insert(pSegment);
    }
    // Each segment leaves the page's record on its own: the record finds it
    // without walking the page's other segments.
    for (QGraphicsPolygonItem *pSegment : qAsConst(lstTouched))
        takeOffSegment(pPage, pSegment);
}

// Deletes one segment after clearing the pointers to it held by this view and by the page. With
// bInRecord false the entry in mmapPageToStrokes stays, so the caller must clear it, or the record
// would name a deleted item.
void BoardView::takeOffSegment(QGraphicsScene *pPage, QGraphicsPolygonItem *pSegment, bool bInRecord)
{
    mpController->mcPageTop.noteLeaving(pPage, pSegment);
    if (pSegment->scene() == pPage)
        pPage->removeItem(pSegment);
    if (bInRecord)
        mmapPageToStrokes.remove(pPage, pSegment);
    // A slot goes back to its placeholder, which this view owns, rather than to null, so that it
    // can still be raised.
    for (int i = 0; i < knColours; ++i)
        if (mpStrokeItems[i] == pSegment)
            mpStrokeItems[i] = mcPlaceholders[i].get();
    if (mpPressedItem == pSegment)
        mpPressedItem = nullptr;
    if (auto *pBoardPage = dynamic_cast<BoardScene *>(pPage))
        pBoardPage->forgetItem(pSegment);
    delete pSegment;
}

QList<WhiteBoardItemRect *> BoardView::frames() const
{
    QList<WhiteBoardItemRect *> lstFrames = mlstFrames;
    // The current frame is added if the list lacks it and is not repeated if it is there, because
    // the destructor and dropFrame delete what they get from here.
    if (mpFrame && !lstFrames.contains(mpFrame))
        lstFrames.append(mpFrame);
    return lstFrames;
}

// Deletes all frames, shown or hidden. The list and the pointer are emptied before the first
// delete, so that whatever runs while a frame goes finds none in this view; the copy in lstFrames
// is what the loop works on.
void BoardView::dropFrame()
{
    const QList<WhiteBoardItemRect *> lstFrames = frames();
    mlstFrames.clear();
    mpFrame = nullptr;
    mbFrameActive = false;
    for (WhiteBoardItemRect *pFrame : lstFrames) {
        if (pFrame->scene()) {
            mpController->mcPageTop.noteLeaving(pFrame->scene(), pFrame);
            // The page may still hold the frame or a handle as the item
            // under the press.
            if (auto *pBoardPage = dynamic_cast<BoardScene *>(pFrame->scene())) {
                pBoardPage->forgetItem(pFrame);
                for (QGraphicsItem *pHandle : pFrame->childItems())
                    pBoardPage->forgetItem(pHandle);
            }
        }
        // Qt takes a deleted item off its scene and deletes its child items with it, so the
        // handles need no delete of their own.
        delete pFrame;
    }
}

// A text's frame is shown a moment after the click that made it.
void BoardView::ShowRectOnTimer()
{
    qDebug() << "In ShowRectOnTimer";
    if (mpFrame) {
        qDebug() << "rect is not null";
        // Between the click and this call the frame may have been dropped, replaced or already put
        // on the page. A null pointer is caught above, and this test keeps a frame from being
        // added a second time.
        if (scene() && mpFrame->scene() != scene()) {
            scene()->addItem(mpFrame);
            mpController->mcPageTop.noteRaised(mpFrame);
        }
    } else {
        qDebug() << "Rect is null";
    }
}

int BoardView::primaryWidth() const { return mpController->mrectPrimary.width(); }

int BoardView::secondLeft() const { return mpController->mSecondaryRect.x(); }

bool BoardView::cursorOnPrimary() const { return mpController->mrectPrimary.contains(QCursor::pos()); }

// Turns x positions of the second screen into positions on a primary page; y stays as it is. With
// a primary width of 1920 and the second screen on the left, -1900 becomes 20, and each point is
// judged by itself. On the right the start point decides for both: 1930 and 1950 become 10 and 30,
// but with a start at 1900 neither point moves.
void BoardView::carryFromSecondShown(QPointF &cA, QPointF &cB) const
{
    const int nWidth = primaryWidth();
    if (secondLeft() < 0) {
        if (cA.x() < 0)
            cA.rx() += nWidth;
        if (cB.x() < 0)
            cB.rx() += nWidth;
    } else if (cA.x() > nWidth) {
        cA.rx() -= nWidth;
        if (cB.x() > 0)
            cB.rx() -= nWidth;
    }
}

// The opposite direction, applied only while the cursor is on the primary screen. The second
// screen's left edge is added to a positive x: 100 becomes 2020 with the edge at 1920, and -1180
// with the edge at -1280.
void BoardView::carryToSecond(QPointF &cA, QPointF &cB) const
{
    if (!cursorOnPrimary())
        return;
    const int nLeft = secondLeft();
    if (cA.x() > 0)
        cA.rx() += nLeft;
    if (cB.x() > 0)
        cB.rx() += nLeft;
}

// Differs from carryFromSecondShown when the second screen is on the right: each positive x moves
// by itself, without being compared with the width. With a width of 1920, 2000 becomes 80, while
// 100 would become -1820, so the points passed in must lie on the second screen.
void BoardView::carryOntoPrimary(QPointF &cA, QPointF &cB) const
{
    const int nWidth = primaryWidth();
    if (secondLeft() < 0) {
        if (cA.x() < 0)
            cA.rx() += nWidth;
        if (cB.x() < 0)
            cB.rx() += nWidth;
    } else {
        if (cA.x() > 0)
            cA.rx() -= nWidth;
        if (cB.x() > 0)
            cB.rx() -= nWidth;
    }
}

// Lets a rule written for QPointF work on whole points, asking pView for the screen positions. The
// carry rules above add whole numbers, so the rounding in toPoint changes nothing for them.
void BoardView::carry(void (BoardView::*pRule)(QPointF &, QPointF &) const, const BoardView *pView, QPoint &cA,
                      QPoint &cB)
{
    QPointF cFA(cA), cFB(cB);
    (pView->*pRule)(cFA, cFB);
    cA = cFA.toPoint();
    cB = cFB.toPoint();
}

// Counts only items whose shape lies entirely within the area; one that is partly covered does not
// make this true. A null page gives false.
bool BoardView::holdsItemsInside(QGraphicsScene *pPage, const QRectF &cArea)
{
    return pPage && !pPage->items(QRectF(cArea.toRect()), Qt::ContainsItemShape).isEmpty();
}

// Draws this view's stroke on the partner's page. The rule is applied with this view's geometry,
// but the segment goes into the partner's slot and stroke record, because that is where the
// partner looks when it erases. An nZ of 0 asks for the value above the page's top; any other nZ
// is used as given.
void BoardView::drawOnPartner(BoardView *pPartner, CarryRule pCarry, const QPoint &cFrom, const QPoint &cTo,
                              const QPen &cPen, QGraphicsScene *pScene, int nZ)
{
    if (!pScene || !pPartner)
        return;
    QPoint cA = cFrom, cB = cTo;
    carry(pCarry, this, cA, cB);
    const int nColour = colourIndex(cPen);
    if (nColour < 0)
        return;
    raise(pPartner->mpStrokeItems[nColour], nZ != 0 ? nZ : valueAbove(pScene));
    QGraphicsPolygonItem *pSegment = addSegment(pPartner, pScene, nColour, cA, cB, cPen);
    pPartner->mmapPageToStrokes.insert(pScene, pSegment);
}

void BoardView::mirrorStroke(const QPoint &cFrom, const QPoint &cTo)
{
    if (!mirrors() || !partnerPage())
        return;
    if (partnerShown())
        otherBoard()->drawLineTo(cFrom, cTo, mcPen, 0);
    else
        drawLineToUnseenScene(cFrom, cTo, mcPen, partnerPage(), 0);
}

void BoardView::mirrorErase(const QPointF &cFrom, const QPointF &cTo)
{
    if (!mirrors() || !partnerPage())
        return;
    // Unlike mirrorStroke, both cases run on the other view: takeOffSegment clears the slots and
    // the stroke record of the view it is called on, and the partner's strokes are entered in the
    // other view's.
    if (partnerShown())
        otherBoard()->eraserLineTo(cFrom, cTo);
    else
        otherBoard()->eraserLineToUnseenScene(cFrom, cTo, partnerPage());
}

// ------------------------------------------------------------ text

int BoardView::windowWidth() const { return mpController->mpMainWidget ? mpController->mpMainWidget->width() : 0; }

// Takes an item off without deleting it; removeItem hands the ownership back to the caller. An
// item that is not on pPage is left alone, so a repeated call does nothing. The page's own pressed
// item is cleared as well, since later moves would otherwise still use it.
void BoardView::takeOffPage(QGraphicsScene *pPage, QGraphicsItem *pItem)
{
    if (!pPage || !pItem || pItem->scene() != pPage)
        return;
    mpController->mcPageTop.noteLeaving(pPage, pItem);
    pPage->removeItem(pItem);
    if (auto *pBoardPage = dynamic_cast<BoardScene *>(pPage))
        pBoardPage->forgetItem(pItem);
}

// From here on the view owns the picture and frees it in freeClosed or in the destructor. Hence
// the two tests: a picture still on a page belongs to that page, and one entered twice would be
// deleted twice.
void BoardView::keepClosed(QGraphicsScene *pPage, WhiteBoardItems *pImage)
{
    if (pImage && !pImage->scene() && !mmapPageToClosed.values().contains(pImage))
        mmapPageToClosed.insert(pPage, pImage);
}

// A null page stands for all pages.
QList<WhiteBoardItems *> BoardView::closedOn(QGraphicsScene *pPage) const
{
    return pPage ? mmapPageToClosed.values(pPage) : mmapPageToClosed.values();
}

void BoardView::freeClosed(QGraphicsScene *pPage)
{
    // closedOn returns a list of its own, so forgetPicture may erase entries from mmapPageToClosed
    // while this loop runs. A null page frees the closed pictures of all pages.
    for (WhiteBoardItems *pImage : closedOn(pPage)) {
        forgetPicture(pImage);
        delete pImage;
    }
}

// The first two maps hold the name as a value and are searched from end to end; erase returns the
// following entry, so the walk goes on without touching the one just removed. mmapImageToFile goes
// by picture and not by name, so forgetPicture clears it.
void BoardView::forgetName(const QString &strName)
{
    for (auto it = mmapPageToImageNames.begin(); it != mmapPageToImageNames.end();)
        it = it.value() == strName ? mmapPageToImageNames.erase(it) : std::next(it);
    for (auto it = mmapFileToName.begin(); it != mmapFileToName.end();)
        it = it.value() == strName ? mmapFileToName.erase(it) : std::next(it);
    mmapNameToImage.remove(strName);
    mmapNameToRect.remove(strName);
    mmapNameToZ.remove(strName);
}

void BoardView::forgetPicturesOff(const QList<QGraphicsScene *> &lstPages)
{
    // Collects what is still there: the items on the given pages and the closed pictures. The two
    // maps are then compared by address only, so an entry whose picture has already been deleted
    // can be removed without being followed.
    QSet<const QGraphicsItem *> setKept;
    for (QGraphicsScene *pPage : lstPages)
        for (const QGraphicsItem *pItem : pPage->items())
            setKept.insert(pItem);
    for (const WhiteBoardItems *pImage : qAsConst(mmapPageToClosed))
        setKept.insert(pImage);
    for (auto it = mmapImageToFile.begin(); it != mmapImageToFile.end();)
        it = setKept.contains(it.key()) ? std::next(it) : mmapImageToFile.erase(it);
    // A name given since to a picture that is still there stays its.
    for (auto it = mmapNameToImage.begin(); it != mmapNameToImage.end();)
        it = setKept.contains(it.value()) ? std::next(it) : mmapNameToImage.erase(it);
}

// Must run before the picture is deleted, as freeClosed does it: it clears the names, the file,
// the item pointers, the frame and the closed entry that refer to it.
void BoardView::forgetPicture(WhiteBoardItems *pImage)
{
    if (!pImage)
        return;
    // A name given to a later picture since (one from the same saved file)
    // is that picture's now and stays.
    QStringList lstNames;
    for (auto it = mmapNameToImage.cbegin(); it != mmapNameToImage.cend(); ++it)
        if (it.value() == pImage)
            lstNames << it.key();
    // The names are gathered first because forgetName removes entries from mmapNameToImage, the
    // map just walked.
    for (const QString &strName : qAsConst(lstNames))
        forgetName(strName);
    mmapImageToFile.remove(pImage);
    if (mpImageItem == pImage)
        mpImageItem = nullptr;
    if (mpSelectedImage == pImage)
        mpSelectedImage = nullptr;
    if (mpPressedItem == pImage)
        mpPressedItem = nullptr;
    // A frame points to its picture through mpImage and must not outlive it. dropFrame then
    // removes all frames, not just the one about this picture.
    bool bFramed = false;
    for (const WhiteBoardItemRect *pFrame : frames())
        bFramed = bFramed || pFrame->mpImage == pImage;
    if (bFramed)
        dropFrame();
    for (auto it = mmapPageToClosed.begin(); it != mmapPageToClosed.end();)
        it = it.value() == pImage ? mmapPageToClosed.erase(it) : std::next(it);
}

void BoardView::takeOffText(QGraphicsScene *pPage, QGraphicsTextItem *pText)
{
    if (!pText)
        return;
    // Without a given page the text's own page is used. A text on no page passes through here
    // unchanged and still leaves the records below.
    takeOffPage(pPage ? pPage : pText->scene(), pText);
    mmapTextToPos.remove(pText);
    for (auto it = mmapPageToTexts.begin(); it != mmapPageToTexts.end();)
        it = it.value() == pText ? mmapPageToTexts.erase(it) : std::next(it);
    if (mpTextItem == pText)
        mpTextItem = nullptr;
    if (mpPressedItem == pText)
        mpPressedItem = nullptr;
    // It may be the item whose event is being handled (a frame's close
    // handle, an entry losing focus): it goes after that.
    pText->deleteLater();
}

// Puts a finished text on pPage in this view's font and enters it in pOwner's maps, where pOwner
// may be the other view. The position stored in mmapTextToPos is what mirrorText later compares to
// find an earlier copy. A negative dWidth leaves the text unwrapped.
QGraphicsTextItem *BoardView::placeText(BoardView *pOwner, QGraphicsScene *pPage, const QString &strText,
                                        const QPoint &cAt, double dWidth)
{
    auto *pText = new QGraphicsTextItem(strText);
    pText->setZValue(valueAbove(pPage));
    pText->setFont(mcFont);
    pText->setPos(cAt);
    if (dWidth >= 0)
        pText->setTextWidth(dWidth);
    pPage->addItem(pText);
    mpController->mcPageTop.noteRaised(pText);
    pOwner->mmapTextToPos.insert(pText, cAt);
    pOwner->mmapPageToTexts.insert(pPage, pText);
    mpController->mbSaved = false;
    return pText;
}

QGraphicsTextItem *BoardView::textAt(QGraphicsScene *pPage, const QPoint &cAt)
{
    if (!pPage)
        return nullptr;
    // The small square about the point only narrows the search. What decides is the text's
    // position cut to whole units, so a text at (40.6, 12.2) is found for (40, 12).
    for (QGraphicsItem *pItem : pPage->items(QRectF(cAt - QPoint(1, 1), QSizeF(3, 3)))) {
        if (pItem->type() != QGraphicsTextItem::Type)
            continue;
        if (QPoint(int(pItem->x()), int(pItem->y())) == cAt)
            return static_cast<QGraphicsTextItem *>(pItem);
    }
    return nullptr;
}

// Returns the x at which the copy was put, or nX unchanged when there is no partner page to copy
// to. An earlier copy at the same place is removed first, so that finishing a text again does not
// stack a second copy on the first.
int BoardView::mirrorText(const QString &strText, int nX, int nY)
{
    BoardView *pOther = otherBoard();
    QGraphicsScene *pTarget = pOther ? (partnerShown() ? pOther->scene() : partnerPage()) : nullptr;
    if (!pTarget)
        return nX;
    const int nCopyX = partnerX(nX);
    const QPoint cAt(nCopyX, nY);
    // The copy made when this text was finished before lies where that
    // finish put it.
    for (auto it = pOther->mmapTextToPos.cbegin(); it != pOther->mmapTextToPos.cend(); ++it) {
        if (it.value() != cAt)
            continue;
        QGraphicsTextItem *pOld = it.key();
        // The entry being typed in the other view is not a copy, even if it lies at the same
        // place.
        if (pOld == pOther->mpTextItem)
            continue;
        if (pOld->scene() == pTarget || !pOld->scene()) {
            // takeOffText erases from the map this loop walks, so the loop has to end right after
            // it.
            pOther->takeOffText(pTarget, pOld);
            break;
        }
    }
    // The copy is no entry of the other view: a text being typed there stays
    // its open entry, to be finished (and copied here) in its turn.
    placeText(pOther, pTarget, strText, cAt, copyWrapWidth(nCopyX));
    return nCopyX;
}

// ------------------------------------------------------------ pictures

bool BoardView::wideMode() const
{
    // The button's tooltip names the mode a click would lead to, and its exact wording is the
    // state read here: changing or translating that text would make this return false.
    return mpController->mcBtnSwitchMode
        && mpController->mcBtnSwitchMode->toolTip() == QLatin1String("Switch to Multiple Screen Mode");
}

void BoardView::AddImgToview(const QString &strPath, int nX, int nY, int nWidth, int nHeight, int nZ,
                             const QImage &cDecoded)
{
    if (scene())
        putPicture(strPath, pictureX(nX, false), nY, nWidth, nHeight, scene(), nZ, cDecoded);
}

void BoardView::AddImgToUnseenScene(const QString &strPath, int nX, int nY, int nWidth, int nHeight,
                                    QGraphicsScene *pPage, int nZ, const QImage &cDecoded)
{
    if (pPage)
        putPicture(strPath, pictureX(nX, true), nY, nWidth, nHeight, pPage, nZ, cDecoded);
}

// Runs fnWork on a thread of its own and returns once it has ended, so the work may use the
// caller's local variables by reference. Meanwhile the local loop keeps timers and other events
// going but holds back user input, so no press or key is handled halfway through the caller.
void BoardView::runAside(const std::function<void()> &fnWork)
{
    QThread *pThread = QThread::create(fnWork);
    pThread->start();
    QEventLoop oWait;
    // The signal comes from the other thread, so quit is queued for this one and still ends the
    // loop if the thread finishes just before exec.
    connect(pThread, &QThread::finished, &oWait, &QEventLoop::quit);
    // A thread that ended before the loop started has sent its signal.
    if (!pThread->isFinished())
        oWait.exec(QEventLoop::ExcludeUserInputEvents);
    // The finished signal can arrive slightly before the thread has really ended, and a QThread
    // must not be deleted while it runs.
    pThread->wait();
    delete pThread;
}

// Reads a picture off the main thread and gives a null image, with an invalid own size, if that
// fails. With bStretch the result takes exactly the size of cBound; otherwise only a larger
// picture is reduced, in proportion: 4000x3000 within 1920x1080 becomes 1440x1080. A picture of
// 1x5000 would come to 0x1080, which expandedTo raises to 1x1080.
QImage BoardView::readPicture(const QString &strPath, const QSize &cBound, QSize *pcOwnSize, bool bStretch)
{
    QImage cPicture;
    QSize cOwn;
    runAside([&] {
        QImageReader oReader(strPath);
        cOwn = oReader.size();
        // A picture larger than the board is decoded at the size it can be
        // shown at (the reader scales while it decodes where the format
        // allows), never kept at its own.
        if (bStretch && cBound.isValid())
            oReader.setScaledSize(cBound);
        else if (cOwn.isValid() && cBound.isValid()
                 && (cOwn.width() > cBound.width() || cOwn.height() > cBound.height()))
            oReader.setScaledSize(cOwn.scaled(cBound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
        cPicture = oReader.read();
    });
    if (pcOwnSize)
        *pcOwnSize = cPicture.isNull() ? QSize() : cOwn;
    return cPicture;
}

QSize BoardView::pictureBound() const { return mpController->mrectDesktop.size(); }

// Month, day and the time of day run together; a name of this second that
// is taken already (a file in the folder, a copy of the board still being
// written, or a picture of this view) gets a counter, so one saved picture
// never replaces another.
QString BoardView::newPictureName(const QString &strFolder) const
{
    // On 5 March at 14:07:09 the name is 35140709, and if that is taken, 35140709_2. Month and day
    // have no leading zeros, so 11 January and 1 November both begin with 111; the taken test
    // separates such names too.
    const QDateTime cNow = QDateTime::currentDateTime();
    const QString strBase = QString::number(cNow.date().month()) + QString::number(cNow.date().day())
        + cNow.time().toString(QStringLiteral("HHmmss"));
    auto taken = [this, &strFolder](const QString &strName) {
        const QString strFile = strFolder + QLatin1Char('/') + strName + QStringLiteral(".png");
        const QFileInfo cFile(strFile);
        // exists() follows a link and is false for one whose target is gone, so links are asked
        // for separately.
        return cFile.exists() || cFile.isSymLink() || mpController->mlstSavedImages.contains(strFile)
            || mmapNameToImage.contains(strName);
    };
    QString strName = strBase;
    for (int n = 2; taken(strName); ++n)
        strName = strBase + QLatin1Char('_') + QString::number(n);
    return strName;
}

// Puts a picture on a page and enters it in the maps. A decoded image passed in saves the reading;
// a null one has it read from strPath. An nZ of 0 places the picture above the page's top.
void BoardView::putPicture(const QString &strPath, int nX, int nY, int nWidth, int nHeight, QGraphicsScene *pPage,
                           int nZ, const QImage &cDecoded)
{
    QSize cOwn;
    PictureCopies &oCopies = mpController->mcPictureCopies;
    // The picture is decoded once, at the size it is shown at; the board's
    // copy is read from the file again, on the copy's own thread.
    const bool bShown = nWidth > 0 && nHeight > 0;
    const QImage cPicture = !cDecoded.isNull()
        ? cDecoded
        : readPicture(oCopies.readable(strPath), bShown ? QSize(nWidth, nHeight) : pictureBound(), &cOwn, bShown);
    auto *pImage = new WhiteBoardItems(nullptr);
    mpImageItem = pImage;
    QString strName;
    QString strFile = strPath;
    QString strCopy;
    int nCopyFd = -1;
    QStringList &lstSaved = mpController->mlstSavedImages;
    // A path already listed as saved gets no second copy, and its name is taken from the file: a
    // path ending in /35140709.png gives 35140709. Any other path gets a new name and, if
    // possible, a file of its own.
    if (!lstSaved.contains(strPath)) {
        const QString strFolder = mpController->pictureFolder();
        strName = newPictureName(strFolder);
        // The board keeps the picture as it shows it, in a file of its own
        // made new here and written once the picture is on the page; until
        // then (and in place of a copy that could not be written) the
        // copies' readable() gives what to read. A name that turns out taken
        // when the file is made is passed over for the next one.
        for (int nTry = 0; !cPicture.isNull() && !strFolder.isEmpty() && nCopyFd < 0 && nTry < 3; ++nTry) {
            if (nTry > 0)
                strName = newPictureName(strFolder);
            const QString strTarget = strFolder + QLatin1Char('/') + strName + QStringLiteral(".png");
            // At most three names are tried. errno is read right after the failed call, and an
            // error other than EEXIST ends the loop, since another name would not cure it.
            nCopyFd = PictureCopies::reserve(strTarget);
            if (nCopyFd >= 0)
                strCopy = strTarget;
            else if (errno != EEXIST)
                break;
        }
        // Without a copy strFile stays the path passed in, so the picture still goes on the page
        // and into the records under that file.
        if (!strCopy.isEmpty()) {
            strFile = strCopy;
            // Listed before the file is written, so newPictureName already treats it as taken.
            lstSaved.append(strCopy);
        } else if (!cPicture.isNull()) {
            CNUVFunc::WriteLog(QStringLiteral("WBCOPY"), QStringLiteral("no picture copy made in ") + strFolder);
        }
    } else {
        strName = strPath.mid(strPath.lastIndexOf(QLatin1Char('/')) + 1);
        if (strName.contains(QStringLiteral(".png")))
            strName.remove(QStringLiteral(".png"));
    }
    if (!cPicture.isNull() && bShown)
        pImage->setPixmap(QPixmap::fromImage(cPicture.size() == QSize(nWidth, nHeight)
                                                 ? cPicture
                                                 : cPicture.scaled(nWidth, nHeight, Qt::IgnoreAspectRatio,
                                                                   Qt::SmoothTransformation)));
    if (mlstFrames.size() == 1 && mlstFrames.first()->isVisible())
        mlstFrames.first()->hide();
    pImage->setPos(nX, nY);
    pImage->setZValue(nZ == 0 ? valueAbove(pPage) : nZ);
    pPage->addItem(pImage);
    mpController->mcPageTop.noteRaised(pImage);
    mmapNameToRect.insert(strName, QRect(nX, nY, nWidth, nHeight));
    // The value is read back from the item, so that one chosen by valueAbove is recorded as well;
    // frameImage works out the frame's value from it.
    mmapNameToZ.insert(strName, pImage->zValue());
    mmapNameToImage.insert(strName, pImage);
    mmapFileToName.insert(strFile, strName);
    mmapImageToFile.insert(pImage, strFile);
    // The map may hold several names for one page, so a repeated insert would list this name
    // twice.
    if (!mmapPageToImageNames.contains(pPage, strName))
        mmapPageToImageNames.insert(pPage, strName);
    if (!strCopy.isEmpty())
        oCopies.write(strPath, strCopy, nCopyFd, pictureBound());
    mbArrowMode = true;
    mpController->SlotArrow();
    mpController->SetStyleSheetForWBFeatures(QStringLiteral("Arrow"));
    mpController->mbSaved = false;
}

// Gives null for a null item, for other item types and for a pixmap item that is not a
// WhiteBoardItems.
WhiteBoardItems *BoardView::asImage(QGraphicsItem *pItem)
{
    return pItem && pItem->type() == QGraphicsPixmapItem::Type ? dynamic_cast<WhiteBoardItems *>(pItem) : nullptr;
}

// Searches the names by their picture; an empty result means that the item has no name in this
// view.
QString BoardView::imageName(const QGraphicsItem *pItem) const
{
    for (auto it = mmapNameToImage.cbegin(); it != mmapNameToImage.cend(); ++it)
        if (it.value() == pItem)
            return it.key();
    return QString();
}

namespace {
bool samePoint(const QPointF &cA, const QPointF &cB)
{
    return qAbs(cA.x() - cB.x()) <= 1e-12 && qAbs(cA.y() - cB.y()) <= 1e-12;
}

QPointF truncatedStep(const QPointF &cTo, const QPointF &cFrom)
{
    // Both parts are cut toward zero, so items move by whole units: from 10.8 to 13 the step is 2.
    return QPointF(int(cTo.x() - cFrom.x()), int(cTo.y() - cFrom.y()));
}
} // namespace

// Brings the records in line after a move: the named rectangle gets the new position and size in
// whole units. The rest applies only with a second screen and the cursor on this view's own. If
// the partner page is unseen, the other view drops the name from that page's list, and the
// controller receives the new position.
void BoardView::notePictureMoved(WhiteBoardItems *pImage)
{
    const QString strName = imageName(pImage);
    if (pImage && !strName.isEmpty()) {
        const QRectF cBounds = pImage->boundingRect();
        mmapNameToRect.insert(strName, QRect(int(pImage->x()), int(pImage->y()), int(cBounds.width()),
                                             int(cBounds.height())));
    }
    if (WhiteBoardController::screenCount() < 2 || !ownScreen().contains(QCursor::pos()))
        return;
    BoardView *pOther = otherBoard();
    const bool bShown = partnerShown();
    if (pOther && pOther->isVisible() && partnerPage() && !bShown)
        pOther->mmapPageToImageNames.remove(partnerPage(), strName);
    if (!bShown && pImage) {
        mpController->mnImgX = int(pImage->x());
        mpController->mnImgY = int(pImage->y());
    }
}

void BoardView::moveSelectedImg(const QPoint &cPos)
{
    // mpfCurrentPoint is the last point dealt with. A repeated event for the same point moves
    // nothing and leaves the records as they are.
    if (!mpPressedItem || samePoint(cPos, mpfCurrentPoint))
        return;
    mpPressedItem->moveBy(truncatedStep(cPos, mpfCurrentPoint).x(), truncatedStep(cPos, mpfCurrentPoint).y());
    mpfCurrentPoint = cPos;
    notePictureMoved(asImage(mpPressedItem));
}

void BoardView::moveSelectedRect(const QPoint &cPos)
{
    if (!mpFrame || !mpSelectedImage || samePoint(cPos, mpfCurrentPoint))
        return;
    // Frame and picture move by the same whole step, so the frame stays about its picture.
    const QPointF cStep = truncatedStep(cPos, mpfCurrentPoint);
    mpFrame->moveBy(cStep.x(), cStep.y());
    mpSelectedImage->moveBy(cStep.x(), cStep.y());
    mpfCurrentPoint = cPos;
    notePictureMoved(mpSelectedImage);
}

// ------------------------------------------------------------ touch, double-click, frames

// Two fingers on one picture scale it about its centre by the fixed factor
// of 20; every touch event counts as handled.
bool BoardView::viewportEvent(QEvent *pEvent)
{
    const QEvent::Type eType = pEvent->type();
    if (eType != QEvent::TouchBegin && eType != QEvent::TouchUpdate && eType != QEvent::TouchEnd)
        return QGraphicsView::viewportEvent(pEvent);
    // Handled here in every case: no mouse events are made of it.
    pEvent->accept();
    const QList<QTouchEvent::TouchPoint> lstPoints = static_cast<QTouchEvent *>(pEvent)->touchPoints();
    // A touch with one finger counts as handled too and changes nothing here.
    if (lstPoints.size() != 2)
        return true;
    QGraphicsItem *pFirst = itemAt(lstPoints.at(0).pos().toPoint());
    QGraphicsItem *pSecond = itemAt(lstPoints.at(1).pos().toPoint());
    if (!pFirst || pFirst != pSecond || pFirst->type() != QGraphicsPixmapItem::Type)
        return true;
    const QRectF cBounds = pFirst->boundingRect();
    const QPointF cCentre = pFirst->pos() + QPointF(cBounds.width() / 2, cBounds.height() / 2);
    // setTransform replaces the previous transform, so the many updates of one touch leave the
    // factor at 20 instead of multiplying it.
    pFirst->setTransform(QTransform()
                             .translate(cCentre.x(), cCentre.y())
                             .rotate(0, Qt::ZAxis)
                             .scale(20.0, 20.0)
                             .translate(-cCentre.x(), -cCentre.y()));
    // The flag makes releaseOnItem discard the frame it would otherwise leave, and without a
    // pressed item moveSelectedImg does not drag the picture along.
    mbTouchScaled = true;
    mpPressedItem = nullptr;
    return true;
}

// A double-click on a text reopens it as the current entry and switches the drawing, erasing and
// arrow modes off; elsewhere the view lets go of its current entry. In both cases the frame goes.
void BoardView::mouseDoubleClickEvent(QMouseEvent *pEvent)
{
    if (pEvent->button() == Qt::RightButton)
        return;
    QGraphicsItem *pItem = itemAt(pEvent->pos());
    if (pItem && pItem->type() == QGraphicsTextItem::Type) {
        auto *pText = static_cast<QGraphicsTextItem *>(pItem);
        mpTextItem = pText;
        pText->setTextInteractionFlags(Qt::TextEditorInteraction);
        pText->setFocus(Qt::MouseFocusReason);
        pText->setSelected(true);
        mnTextX = qRound(pText->x());
        mnTextY = qRound(pText->y());
        QTextCursor cCursor = pText->textCursor();
        cCursor.select(QTextCursor::WordUnderCursor);
        // Moving the anchor along drops the word selection, so typing goes on at the end of the
        // text.
        cCursor.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
        pText->setTextCursor(cCursor);
        mbTextArmed = false;
        mbTextEditing = true;
        mbEraserMode = mbPenMode = mbSelectorMode = mbImageMode = mbArrowMode = mbStrokeMoved = false;
    } else {
        mpTextItem = nullptr;
    }
    if (mpFrame) {
        if (mpFrame->scene())
            takeOffPage(mpFrame->scene(), mpFrame);
        dropFrame();
    }
    if (isPrimary())
        qDebug() << "topLeftCrnrForEditedText in double click" << QPoint(mnTextX, mnTextY);
}

// An earlier frame (a hidden one, too) goes first. The frame lies just
// above the picture it frames.
WhiteBoardItemRect *BoardView::frameImage(WhiteBoardItems *pImage)
{
    // dropFrame clears mbFrameActive, so its value is kept across the call; whether the new frame
    // is active is left to the caller.
    const bool bActive = mbFrameActive;
    dropFrame();
    mbFrameActive = bActive;
    const QRect cSize = pImage->pixmap().rect();
    WhiteBoardItemRect *pFrame = newFrame(pImage->x(), pImage->y(), cSize.width(), cSize.height(), pImage);
    mlstFrames.append(pFrame);
    mpFrame = pFrame;
    // Uses the value recorded for the picture's name, or the item's own if there is none, cut to a
    // whole number plus 1: 7 gives 8.
    pFrame->setZValue(int(mmapNameToZ.value(imageName(pImage), pImage->zValue())) + 1);
    if (scene()) {
        scene()->addItem(pFrame);
        mpController->mcPageTop.noteRaised(pFrame);
    }
    return pFrame;
}

void BoardView::frameText(QGraphicsTextItem *pText, int nLimit)
{
    mpSelectedImage = nullptr;
    const QPointF cAt = pText->pos();
    const QRect cRect = pText->boundingRect().toAlignedRect();
    const double dWidth = QFontMetrics(pText->font()).horizontalAdvance(pText->toPlainText());
    // The frame is 15 wider than the text set on one line, unless the text would run past nLimit;
    // then it ends 15 before the limit. With a limit of 800 and the text at x 700, a width of 60
    // gives 75, while 200 gives 85.
    const int nWidth = int(dWidth + cAt.x()) > nLimit ? int(nLimit - cAt.x() - 15.0) : int(dWidth + 15);
    dropFrame();
    mpFrame = newFrame(cAt.x(), cAt.y(), nWidth, cRect.height(), pText);
    mpFrame->setZValue(pText->zValue());
    mlstFrames.append(mpFrame);
    mbFrameActive = true;
    mpController->mbSaved = false;
    // Until the timer fires the frame is on no page and belongs to this view. If the view goes
    // first, Qt drops the call, and the destructor frees the frame.
    QTimer::singleShot(520, this, &BoardView::ShowRectOnTimer);
}

// Through dropFrame this also leaves mbFrameActive false, so the next press in arrow mode picks an
// item again.
void BoardView::discardNewFrame()
{
    if (mpFrame && mpFrame->scene())
        takeOffPage(mpFrame->scene(), mpFrame);
    dropFrame();
    mbArrowMode = true;
}

void BoardView::startRubberBand(const QPoint &cOrigin)
{
    mcRubberOrigin = cOrigin;
    mbRubberBandActive = true;
    if (!mpRubberBand)
        mpRubberBand = new QRubberBand(QRubberBand::Rectangle, this);
    mpRubberBand->setGeometry(QRect(mcRubberOrigin, QSize()));
    mpRubberBand->show();
}

// Only hides the band. Its geometry stays, and takeBandRectangle reads the width and height after
// this call.
void BoardView::endRubberBand()
{
    mbRubberBandActive = false;
    if (mpRubberBand)
        mpRubberBand->hide();
}

// Opens an empty text for typing. Unlike placeText it enters the item in no map: mpTextItem and
// the rounded position in mnTextX and mnTextY are all that refers to it here.
void BoardView::openTextEntry(const QPointF &cAt)
{
    if (!scene())
        return;
    auto *pText = new QGraphicsTextItem(QString());
    pText->setZValue(valueAbove(scene()));
    pText->setTextInteractionFlags(Qt::TextEditorInteraction);
    pText->setPos(cAt);
    pText->setFont(mcFont);
    scene()->addItem(pText);
    mpController->mcPageTop.noteRaised(pText);
    pText->setFocus(Qt::OtherFocusReason);
    mpTextItem = pText;
    mnTextX = qRound(cAt.x());
    mnTextY = qRound(cAt.y());
    mbTextArmed = false;
}

void BoardView::releaseFrame(QMouseEvent *pEvent)
{
    // The page hands the release to the frame first, so that the frame made
    // anew below is not taken for the one the press went to. A frame whose
    // item its close handle removed has nothing left to frame: it goes with
    // this release.
    const bool bClosed = mpFrame && mpFrame->mbClosed;
    QGraphicsView::mouseReleaseEvent(pEvent);
    if (bClosed) {
        dropFrame();
    } else if (mpSelectedImage && mbFrameDragged) {
        // The frame is built anew from the picture's present position and pixmap size. Clearing
        // mbFrameDragged keeps a later release without a drag from doing this again.
        frameImage(mpSelectedImage);
        mbFrameActive = true;
        mbFrameDragged = false;
        mpController->mbSaved = false;
    }
}

void BoardView::traceStep(const char *, const QString &) const {}

void BoardView::takeBandRectangle(QMouseEvent *pEvent, const QPoint &cCorner)
{
    endRubberBand();
    pEvent->accept();
    mbArrowMode = true;
    const QPoint cAt = pEvent->pos();
    // The band's rectangle holds both corner pixels: the corner is the
    // band's own corner, whichever way it was dragged.
    const int nW = mpRubberBand ? mpRubberBand->width() : 0;
    const int nH = mpRubberBand ? mpRubberBand->height() : 0;
    int &nImgX = mpController->mnImgX;
    int &nImgY = mpController->mnImgY;
    // Works out the top left corner from the corner the drag ended on. Dragged up and left, it is
    // that corner. Dragged down and left, the top is nH - 1 higher: a corner at y 149 with height
    // 50 gives 100. Dragged up and right, the left edge is nW - 1 further left. For other drags
    // the controller's values stay as they were.
    if (cAt.x() < mcPressPoint.x() && cAt.y() < mcPressPoint.y()) {
        nImgX = cCorner.x();
        nImgY = cCorner.y();
    } else if (cAt.x() < mcPressPoint.x() && cAt.y() > mcPressPoint.y()) {
        nImgX = cCorner.x();
        nImgY = cCorner.y() - nH + 1;
    } else if (cAt.x() > mcPressPoint.x() && cAt.y() < mcPressPoint.y()) {
        nImgX = cCorner.x() - nW + 1;
        nImgY = cCorner.y();
    }
    mpController->mnImgWidth = nW;
    mpController->mnImgHeight = nH;
}

// Tells whether an event goes on to the other view as well. It requires the cursor to be on this
// view's own screen, so the same event handed over does not come back, provided the two screens do
// not overlap.
bool BoardView::handsOver() const { return mirrors() && ownScreen().contains(QCursor::pos()); }

// Without an active frame the press only picks the item under it, and its copy on the partner
// page; the page itself is not told. With an active frame the press decides whether that frame is
// left for another item, and then goes on to the page.
void BoardView::pressInArrowMode(QMouseEvent *pEvent)
{
    BoardView *pOther = otherBoard();
    const bool bHandOver = handsOver();
    if (!mbFrameActive) {
        traceStep("MPIMGDR");
        mpPressedItem = itemAt(pEvent->pos());
        if (!mpPressedItem)
            return;
        mbTextEditing = false;
        if (!bHandOver)
            return;
        traceStep("MPITMM");
        if (partnerShown()) {
            pOther->mousePressEvent(pEvent);
        } else if (QGraphicsScene *pPartner = partnerPage()) {
            // An unseen page gets no mouse events, so the other view's pressed item is set from
            // here. Giving it the same starting point makes its later steps in moveSelectedImg
            // equal to the ones here.
            pOther->mpfCurrentPoint = mpfCurrentPoint;
            // The copy lies where x carried onto the partner page puts it.
            const QPointF cAt = mapToScene(pEvent->pos());
            pOther->mpPressedItem = pPartner->itemAt(QPointF(partnerX(qRound(cAt.x())), qRound(cAt.y())), QTransform());
            if (pOther->mpPressedItem)
                pOther->mbTextEditing = false;
        }
        return;
    }
    traceStep("MPEIRD");
    QGraphicsItem *pItem = itemAt(pEvent->pos());
    if (WhiteBoardItems *pImage = asImage(pItem)) {
        if (mlstFrames.size() == 1) {
            traceStep("PXNM");
            WhiteBoardItemRect *pFrame = mlstFrames.first();
            // Only a press on a picture with another name changes the pressed item; on the framed
            // picture it stays what it was.
            if (imageName(pImage) != imageName(pFrame->mpImage))
                mpPressedItem = pImage;
            if (pFrame->isVisible())
                pFrame->hide();
            if (mpPressedItem) {
                mbTextEditing = false;
                if (bHandOver) {
                    traceStep("MPITM");
                    if (partnerShown())
                        pOther->mousePressEvent(pEvent);
                }
            }
        }
        mbFrameActive = false;
    } else if (pItem && pItem->type() == QGraphicsTextItem::Type) {
        mpPressedItem = nullptr;
        leaveFrame();
    } else {
        mpPressedItem = nullptr;
    }
    // BoardScene passes this press to the frame if an item lies under it, and otherwise takes the
    // frame away.
    QGraphicsView::mousePressEvent(pEvent);
}

void BoardView::moveInArrowMode(QMouseEvent *pEvent)
{
    if (mbFrameActive) {
        traceStep("MMRD");
        // releaseFrame looks at this flag to decide whether the frame has to be built anew after
        // the drag.
        mbFrameDragged = true;
        QGraphicsView::mouseMoveEvent(pEvent);
        return;
    }
    WhiteBoardItems *pImage = asImage(mpPressedItem);
    // What was pressed is no picture, so nothing is dragged; if it was some other item, the
    // earlier picture selection ends too.
    if (!pImage) {
        if (mpPressedItem)
            mpSelectedImage = nullptr;
        mbButtonDown = false;
        return;
    }
    mpSelectedImage = pImage;
    moveSelectedImg(pEvent->pos());
    BoardView *pOther = otherBoard();
    if (!handsOver())
        return;
    if (partnerShown()) {
        pOther->mouseMoveEvent(pEvent);
    } else if (partnerPage()) {
        if (pOther->mpPressedItem) {
            // The partner page is unseen, so the other view moves the copy it picked at the press,
            // using its own last point. Without such a copy it only forgets that the button is
            // down.
            pOther->mpSelectedImage = asImage(pOther->mpPressedItem);
            if (pOther->mpSelectedImage)
                pOther->moveSelectedImg(pEvent->pos());
        } else {
            pOther->mbButtonDown = false;
        }
    }
}

void BoardView::startErasing(QMouseEvent *pEvent)
{
    // A hot spot of -1, -1 makes Qt use the centre of the pixmap.
    setCursor(QCursor(QPixmap(QStringLiteral(":/l/transparentcircle.png")), -1, -1));
    // Start and end of the first sweep are the same point, so pressing without moving already
    // erases what lies within half the erase width.
    mpfLastPoint = mapToScene(pEvent->pos());
    eraseTo(pEvent);
}

// Draws the piece from the last point to this one, and the end becomes the start of the next
// piece, so the pieces join up. The points are screen positions, while eraseTo uses page positions
// from mapToScene.
void BoardView::strokeTo(QMouseEvent *pEvent)
{
    mpfCurrentPoint = mpfLastPoint;
    mpfLastPoint = pEvent->globalPos();
    drawLineTo(whole(mpfCurrentPoint), whole(mpfLastPoint), mcPen, 0);
    mirrorStroke(whole(mpfCurrentPoint), whole(mpfLastPoint));
}

void BoardView::eraseTo(QMouseEvent *pEvent)
{
    mpfCurrentPoint = mpfLastPoint;
    mpfLastPoint = mapToScene(pEvent->pos());
    eraserLineTo(mpfCurrentPoint, mpfLastPoint);
    mirrorErase(mpfCurrentPoint, mpfLastPoint);
}

// The frame is hidden, not deleted: it stays in mlstFrames until dropFrame runs.
void BoardView::leaveFrame()
{
    if (mlstFrames.size() == 1 && mlstFrames.first()->isVisible())
        mlstFrames.first()->hide();
    mbFrameActive = false;
}

// Returns false only if the release is at the last point handled and neither a picture was pressed
// nor a text lies under it; the caller then still has to deal with it. A release away from that
// point returns true without framing anything.
bool BoardView::releaseOnItem(QMouseEvent *pEvent, int nTextLimit)
{
    if (qAbs(pEvent->pos().x() - mpfCurrentPoint.x()) > 1e-12 || qAbs(pEvent->pos().y() - mpfCurrentPoint.y()) > 1e-12)
        return true;
    // Looked up before any frame is made, because a new frame would lie above the item and be
    // found instead.
    QGraphicsItem *pUnder = itemAt(pEvent->pos());
    if (WhiteBoardItems *pImage = asImage(mpPressedItem)) {
        traceStep(mbTouchScaled ? "1" : "0", QStringLiteral("OSSMB"));
        mpSelectedImage = pImage;
        frameImage(pImage);
        mbFrameActive = true;
        // With nothing under the pointer the new frame goes again at once. If the picture was also
        // scaled by touch, the second discardNewFrame below finds no frame and just sets arrow
        // mode again.
        if (!itemAt(pEvent->pos()))
            discardNewFrame();
        mpController->mbSaved = false;
        if (mbTouchScaled)
            discardNewFrame();
        return true;
    }
    if (pUnder && pUnder->type() == QGraphicsTextItem::Type) {
        frameText(static_cast<QGraphicsTextItem *>(pUnder), nTextLimit);
        return true;
    }
    return false;
}
