#ifndef BOARDVIEW_H
#define BOARDVIEW_H

#include <QColor>
#include <QFont>
#include <QGraphicsView>
#include <QImage>
#include <QList>
#include <QMap>
#include <QMultiHash>
#include <QMultiMap>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>

#include "StrokeSegment.h"

class QEvent;
class QGraphicsPolygonItem;
class QMouseEvent;
class QGraphicsTextItem;
class QRubberBand;
class QSizeGrip;
class WhiteBoardController;
class WhiteBoardItemRect;
class WhiteBoardItems;

// What the two board views have in common: the primary screen's
// WhiteBoardView and the second screen's OtherScreenView keep the same
// members and draw, stack, record and erase pen strokes the same way. They
// differ in how points are carried from one screen's coordinates to the
// other's, in which segment takes the stacking value and in their mouse
// handling; those parts are theirs.
//
// A pen stroke is a chain of two-point polygon items, one per pointer event;
// each view records per page the segments drawn on its screen's pages
// (newest first) and keeps, per pen colour, the segment added last in that
// colour on its screen (or a placeholder that belongs to no page).
class BoardView : public QGraphicsView
{
    Q_OBJECT
public:
    static const int knColours = 5;
    // The eraser sweeps a capsule of this width whatever size is set.
    static constexpr double kdEraseWidth = 45.0;

    BoardView(WhiteBoardController *pController, QWidget *pParent);
    ~BoardView() override;

    // Pointer positions of the current drag.
    QPointF mpfLastPoint;
    QPointF mpfCurrentPoint;
    QGraphicsTextItem *mpTextItem = nullptr;
    QFont mcFont;
    QPoint mcRubberOrigin;
    bool mbPenMode = false;
    bool mbStrokeMoved = false;
    bool mbButtonDown = false;
    bool mbEraserMode = false;
    bool mbSelectorMode = false;
    bool mbTextArmed = false;
    bool mbTextEditing = false;
    bool mbImageMode = false;
    QMap<QGraphicsScene *, QRectF> mmapPageToArea;
    QMap<QString, WhiteBoardItems *> mmapNameToImage;
    bool mbFrameDragged = false;
    QSizeGrip *mpSizeGrip = nullptr;
    QMultiMap<WhiteBoardItems *, QString> mmapImageToFile;
    QMultiMap<QString, QString> mmapFileToName;
    WhiteBoardItemRect *mpFrame = nullptr;
    bool mbArrowMode = false;
    bool mbFrameActive = false;
    QMap<QString, double> mmapNameToZ;
    int mnTextX = 0;
    int mnTextY = 0;
    WhiteBoardItems *mpImageItem = nullptr;
    WhiteBoardItems *mpSelectedImage = nullptr;
    QMap<QGraphicsTextItem *, QPoint> mmapTextToPos;
    StrokeRecord mmapPageToStrokes;
    QMultiMap<QGraphicsScene *, QString> mmapPageToImageNames;
    QMultiMap<QGraphicsScene *, QGraphicsTextItem *> mmapPageToTexts;
    QMap<QString, QRect> mmapNameToRect;
    QList<WhiteBoardItemRect *> mlstFrames;
    QString mstrImagePath;
    QRubberBand *mpRubberBand = nullptr;
    QPoint mcPressPoint;
    bool mbRubberBandActive = false;
    QGraphicsItem *mpPressedItem = nullptr;
    WhiteBoardController *mpController = nullptr;
    QGraphicsPolygonItem *mpStrokeItems[knColours] = {};
    bool mbTouchScaled = false;
    double mdEraserSize = 0.0;
    QPen mcPen;
    QColor mcPenColours[knColours];

    void initialisePenForDrawing();
    void setPenForDrawing(const QPen &cPen);
    void setEraserSize(double dSize);
    static QPolygonF lineToPolygon(const QLineF &cLine, const double &dWidth);

    virtual void drawLineTo(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen, int nZ) = 0;
    // Adds a segment to pScene, a page of the other screen that the other
    // view does not show, with that view's last-segment pointers and record.
    virtual void drawLineToUnseenScene(const QPoint &cFrom, const QPoint &cTo, const QPen &cPen,
                                       QGraphicsScene *pScene, int nZ) = 0;
    void eraserLineTo(const QPointF &cFrom, const QPointF &cTo);
    void eraserLineToUnseenScene(const QPointF &cFrom, const QPointF &cTo, QGraphicsScene *pScene);

    // The view of the other screen (null while there is none).
    virtual BoardView *otherBoard() const = 0;
    // The other screen's page paired with the page shown here (null when
    // there is none), and whether the other view shows it.
    virtual QGraphicsScene *partnerPage() const = 0;
    virtual bool partnerShown() const = 0;
    // Whether this view's edits are repeated on the other screen at all.
    virtual bool mirrors() const = 0;
    // x of a position on this view's pages carried onto the partner page.
    virtual int partnerX(int nX) const = 0;
    // This view's screen rectangle (the primary or the second screen).
    virtual QRect ownScreen() const = 0;

    // Ends the open text entry: an empty one leaves the page, any other
    // becomes a fixed text item here and on the partner page.
    virtual void SetTextOnView() = 0;
    // Puts the picture file on the page shown (AddImgToview) or on pPage, a
    // page this view does not show, stretched to the rectangle; z 0 puts it
    // on top.
    // cDecoded, when not null, is the file's picture as readPicture gave it
    // (best at the rectangle's size; the file is then not read again). A
    // picture new to the board gets its copy (PictureCopies), read from the
    // file and written after the picture is on the page.
    void AddImgToview(const QString &strPath, int nX, int nY, int nWidth, int nHeight, int nZ,
                      const QImage &cDecoded = QImage());
    void AddImgToUnseenScene(const QString &strPath, int nX, int nY, int nWidth, int nHeight, QGraphicsScene *pPage,
                             int nZ, const QImage &cDecoded = QImage());
    // A picture file read once for the board: decoded no larger than cBound
    // (the shape kept; a smaller picture keeps its size), or with bStretch
    // at cBound exactly, off the GUI thread, which goes on painting
    // meanwhile while input waits. The file's own size goes to pcOwnSize.
    // Null when it is no picture.
    static QImage readPicture(const QString &strPath, const QSize &cBound, QSize *pcOwnSize = nullptr,
                              bool bStretch = false);
    // Runs fnWork on a thread of its own and returns when it is done; the
    // GUI thread meanwhile handles everything but user input.
    static void runAside(const std::function<void()> &fnWork);
    // Drags the pressed picture, or the framed picture with its frame, to
    // the pointer position (view coordinates) by whole steps.
    void moveSelectedImg(const QPoint &cPos);
    void moveSelectedRect(const QPoint &cPos);
    // The recorded name of a picture item (empty for anything else).
    QString imageName(const QGraphicsItem *pItem) const;
    static WhiteBoardItems *asImage(QGraphicsItem *pItem);
    // The text item lying on pPage at exactly cAt (to whole pixels, cut
    // toward zero), or null.
    static QGraphicsTextItem *textAt(QGraphicsScene *pPage, const QPoint &cAt);
    // Takes pText off pPage and out of this view's text records; it is
    // deleted once control is back in the event loop.
    void takeOffText(QGraphicsScene *pPage, QGraphicsTextItem *pText);
    // Takes pItem (a picture or a frame) off pPage, telling the stacking
    // record.
    void takeOffPage(QGraphicsScene *pPage, QGraphicsItem *pItem);
    // A picture that its frame's close handle took off pPage keeps its
    // records (its name, file and rectangle stay known) and is this view's
    // from then on: it is freed when pPage is cleared or goes, or with the
    // view.
    void keepClosed(QGraphicsScene *pPage, WhiteBoardItems *pImage);
    // Frees the closed pictures of pPage (of every page when null), each
    // once every record of this view that names it was taken out.
    void freeClosed(QGraphicsScene *pPage = nullptr);
    // The closed pictures of pPage (of every page when null) this view still
    // holds.
    QList<WhiteBoardItems *> closedOn(QGraphicsScene *pPage) const;
    // Takes strName out of this view's records of pictures, and pImage out
    // of every record that names it (a frame around it goes too); a closed
    // picture stops being this view's. Neither is deleted here.
    void forgetName(const QString &strName);
    void forgetPicture(WhiteBoardItems *pImage);
    // After a page was cleared: the pictures that are no item of lstPages
    // any more and no kept closed picture leave mmapImageToFile and
    // mmapNameToImage. Only pointers are compared; the items are gone.
    void forgetPicturesOff(const QList<QGraphicsScene *> &lstPages);
    // The value new content of pPage takes above everything there: 1 on an
    // empty page, else the topmost item's value plus 1.
    double valueAbove(QGraphicsScene *pPage) const;
    // Builds a frame around pImage and puts it on the page shown.
    WhiteBoardItemRect *frameImage(WhiteBoardItems *pImage);
    virtual bool isPrimary() const = 0;
    // Whether the whiteboard is in the wide-desktop mode.
    bool wideMode() const;
    // Takes a stroke segment of this view's screen off pPage for good: out of
    // the record (unless the caller took it out), and no last-segment pointer
    // or pressed item is left on it.
    void takeOffSegment(QGraphicsScene *pPage, QGraphicsPolygonItem *pSegment, bool bInRecord = true);
    // Deletes the current selection frame (when there is one) and forgets it.
    void dropFrame();
    // The frames of this view (the current one among them).
    QList<WhiteBoardItemRect *> frames() const;
    // The lone selection frame is hidden and frame mode left (each view
    // leaves the other's on a press).
    void leaveFrame();

    // How points travel between the screens' coordinates (only x changes):
    // from second-screen coordinates onto the primary page while the second
    // view is shown, from primary coordinates onto a second-screen page while
    // the pointer is on the primary screen, and onto a primary page that no
    // view shows.
    void carryFromSecondShown(QPointF &cA, QPointF &cB) const;
    void carryToSecond(QPointF &cA, QPointF &cB) const;
    void carryOntoPrimary(QPointF &cA, QPointF &cB) const;

public slots:
    void ShowRectOnTimer();

protected:
    void init();
    void drawBackground(QPainter *pPainter, const QRectF &cRect) override;

    // Index of the pen's colour among the five, or -1 when the pen draws
    // nothing (not fully opaque, or another colour).
    int colourIndex(const QPen &cPen) const;
    // Adds one segment to pPage; pOwner is the view of pPage's screen, whose
    // last-segment pointer of that colour now names the new segment.
    QGraphicsPolygonItem *addSegment(BoardView *pOwner, QGraphicsScene *pPage, int nColour, const QPoint &cFrom,
                                     const QPoint &cTo, const QPen &cPen);
    // Raises pItem to dZ and tells the page's stacking record.
    void raise(QGraphicsItem *pItem, double dZ) const;

    // Where the eraser's points arrive on this view's pages.
    virtual void carryEraserPoints(QPointF &cFrom, QPointF &cTo) const = 0;
    virtual void carryUnseenEraserPoints(QPointF &cFrom, QPointF &cTo) const = 0;
    void eraseOn(QGraphicsScene *pPage, QPointF cFrom, QPointF cTo);
    static double segmentDistance(const QPointF &cA, const QPointF &cB, const QPointF &cC, const QPointF &cD);

    static void carry(void (BoardView::*pRule)(QPointF &, QPointF &) const, const BoardView *pView, QPoint &cA,
                      QPoint &cB);
    using CarryRule = void (BoardView::*)(QPointF &, QPointF &) const;
    // The unseen-page draw of both views: the segment, carried by pCarry,
    // goes onto pScene with pPartner's last-segment pointers and record.
    void drawOnPartner(BoardView *pPartner, CarryRule pCarry, const QPoint &cFrom, const QPoint &cTo,
                       const QPen &cPen, QGraphicsScene *pScene, int nZ);
    // A stroke or eraser step repeated on the partner page: through the
    // other view when it shows that page, else into the page directly.
    void mirrorStroke(const QPoint &cFrom, const QPoint &cTo);
    void mirrorErase(const QPointF &cFrom, const QPointF &cTo);

    // Text: the new fixed item for strText at cAt on pPage, recorded in
    // pOwner's text records, wrapped at dWidth (no wrapping when negative).
    QGraphicsTextItem *placeText(BoardView *pOwner, QGraphicsScene *pPage, const QString &strText, const QPoint &cAt,
                                 double dWidth);
    // The finished entry repeated on the partner page at x carried over:
    // an earlier copy at that place makes way. Returns the carried x.
    int mirrorText(const QString &strText, int nX, int nY);
    // Wrapping widths of a finished text here and of its copy on the other
    // screen (negative: no wrapping).
    virtual double ownWrapWidth(int nX) const = 0;
    virtual double copyWrapWidth(int nX) const = 0;
    int windowWidth() const;
    // x of a new picture on this view (bUnseen: onto a page not shown).
    virtual int pictureX(int nX, bool bUnseen) const = 0;
    void putPicture(const QString &strPath, int nX, int nY, int nWidth, int nHeight, QGraphicsScene *pPage, int nZ,
                    const QImage &cDecoded);
    // The largest picture worth keeping: the whole desktop.
    QSize pictureBound() const;
    // The file name a new picture is saved under: unique in the folder.
    QString newPictureName(const QString &strFolder) const;
    // After a picture moved: its rectangle record and the partner's list.
    void notePictureMoved(WhiteBoardItems *pImage);

    // The two-finger scale.
    bool viewportEvent(QEvent *pEvent) override;
    // A double-click on a text opens it for editing.
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;
    virtual WhiteBoardItemRect *newFrame(double dX, double dY, int nWidth, int nHeight, WhiteBoardItems *pImage) = 0;
    virtual WhiteBoardItemRect *newFrame(double dX, double dY, int nWidth, int nHeight, QGraphicsTextItem *pText) = 0;
    // A click on a text: its frame, shown after a moment.
    void frameText(QGraphicsTextItem *pText, int nLimit);
    // A release with a frame active: the page hands it to the frame; a
    // dragged picture gets its frame anew.
    void releaseFrame(QMouseEvent *pEvent);
    // Forgets a frame that was just made and is not wanted after all.
    void discardNewFrame();
    // A new empty text entry at cAt on the page shown, with the focus.
    void openTextEntry(const QPointF &cAt);
    // Starts and ends the rubber band of a picture's rectangle.
    void startRubberBand(const QPoint &cOrigin);
    void endRubberBand();
    // The released band's rectangle becomes the new picture's (the band
    // ended, arrow mode back): cCorner is the release point in the
    // coordinates the picture is placed in.
    void takeBandRectangle(QMouseEvent *pEvent, const QPoint &cCorner);

    // The mouse handling both views share. A press or a move in arrow mode
    // goes to the partner view as well while the pointer is on this view's
    // screen (handsOver).
    bool handsOver() const;
    void pressInArrowMode(QMouseEvent *pEvent);
    void moveInArrowMode(QMouseEvent *pEvent);
    // The eraser's first point, and one step of a pen stroke or of the
    // eraser to the pointer, here and on the partner page.
    void startErasing(QMouseEvent *pEvent);
    void strokeTo(QMouseEvent *pEvent);
    void eraseTo(QMouseEvent *pEvent);
    // A release in arrow mode where the press was: a pressed picture gets
    // its frame, a text its frame after a moment (nTextLimit: see
    // frameText). True when the release was one of those or had moved (the
    // gesture is over), false for a click on nothing.
    bool releaseOnItem(QMouseEvent *pEvent, int nTextLimit);
    // A step of the mouse handling worth a line in the trace log (the second
    // screen's view writes them; strCode empty: its own code).
    virtual void traceStep(const char *pszText, const QString &strCode = QString()) const;

    // A point taken to the nearest whole pixel.
    static QPoint whole(const QPointF &cPoint) { return cPoint.toPoint(); }

    // Items that lie wholly inside cArea of pPage.
    static bool holdsItemsInside(QGraphicsScene *pPage, const QRectF &cArea);

    // Width of the primary screen rectangle and left edge of the second one.
    int primaryWidth() const;
    int secondLeft() const;
    bool cursorOnPrimary() const;

private:
    // Last-segment pointers start as (and go back to) these placeholders,
    // which belong to no page; the view owns them.
    std::unique_ptr<QGraphicsPolygonItem> mcPlaceholders[knColours];
    // The closed pictures, by the page they left.
    QMultiHash<QGraphicsScene *, WhiteBoardItems *> mmapPageToClosed;
};

#endif
