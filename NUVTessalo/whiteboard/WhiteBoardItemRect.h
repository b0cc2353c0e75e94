#ifndef WHITEBOARDITEMRECT_H
#define WHITEBOARDITEMRECT_H

#include <QGraphicsRectItem>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QRect>
#include <QString>

class BoardView;
class OtherScreenView;
class QGraphicsSvgItem;
class QGraphicsTextItem;
class WhiteBoardController;
class WhiteBoardItems;
class WhiteBoardView;

// The selection frame a board view puts around a selected picture or text.
// The page scene hands it every press on an item (with the item under the
// press) and the moves and release of that drag.
class WhiteBoardItemRect : public QGraphicsRectItem, public QObject
{
public:
    WhiteBoardItemRect(double dX, double dY, int nWidth, int nHeight, WhiteBoardItems *pImage, WhiteBoardView *pView);
    WhiteBoardItemRect(double dX, double dY, int nWidth, int nHeight, WhiteBoardItems *pImage,
                       OtherScreenView *pView);
    WhiteBoardItemRect(double dX, double dY, int nWidth, int nHeight, QGraphicsTextItem *pText,
                       WhiteBoardView *pView);
    WhiteBoardItemRect(double dX, double dY, int nWidth, int nHeight, QGraphicsTextItem *pText,
                       OtherScreenView *pView);
    ~WhiteBoardItemRect() override;

    QGraphicsSvgItem *mpCloseHandle = nullptr;
    QGraphicsSvgItem *mpResizeHandle = nullptr;
    QGraphicsSvgItem *mpTopHandle = nullptr;
    QGraphicsSvgItem *mpBottomHandle = nullptr;
    QGraphicsSvgItem *mpLeftHandle = nullptr;
    QGraphicsSvgItem *mpRightHandle = nullptr;
    QRect mcPrimaryScreen;
    QRect mcSecondScreen;
    QList<QGraphicsSvgItem *> mlstHandles;
    int mnHandleIndex = -1;
    QGraphicsItem *mpItemUnderPress = nullptr;
    bool mbMoving = false;
    WhiteBoardItems *mpImage = nullptr;
    double mdX = 0.0;
    double mdY = 0.0;
    double mdWidth = 0.0;
    double mdHeight = 0.0;
    int mnWidth = 0;
    int mnHeight = 0;
    bool mbCornerResize = false;
    bool mbTopResize = false;
    bool mbBottomResize = false;
    bool mbLeftResize = false;
    bool mbRightResize = false;
    bool mbClosed = false;
    double mdFixedX = 0.0;
    double mdFixedY = 0.0;
    QGraphicsTextItem *mpText = nullptr;
    QString mstrFilePath;
    WhiteBoardView *mpView = nullptr;
    OtherScreenView *mpOtherView = nullptr;
    QPixmap mcScaledPixmap;

    void createSvgItems();
    void setPositionOfSvgItems();
    void SetPixmapName();
    void findFixedPoint();
    bool ChkRectInPrimaryScreen();
    void resizeRect(double dX, double dY, int nWidth, int nHeight);
    void SetRectAfterResize(double dX, double dY, int nWidth, int nHeight);

    void mousePressEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *pEvent) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *pEvent) override;

private:
    void setUp(double dX, double dY, int nWidth, int nHeight, WhiteBoardController *pController, int nPenWidth);
    BoardView *owner() const;
    // Whether the press at cAt (frame coordinates) is on pHandle.
    bool onHandle(QGraphicsSvgItem *pHandle, int nIndex, const QPointF &cAt) const;
    // The picture (and its copy on the other screen) leaves its page; the
    // view of each keeps it (BoardView::keepClosed).
    void closePicture();
    void closeText(const QPointF &cScreenPos);
    void startMove(QGraphicsSceneMouseEvent *pEvent);
    void moveText(const QPointF &cAt);
    // The picture and the copy on the other screen, read once per drag.
    QImage mcSource;
    QImage mcCopySource;
    WhiteBoardItems *mpCopy = nullptr;
    bool mbSourceRead = false;
};

#endif
