#ifndef LABEL_H
#define LABEL_H

#include <QColor>
#include <QImage>
#include <QLabel>

class QTimer;

// The pointer overlay of one connected user: a small frameless, always-on-top,
// translucent window with a pointer picture in the user's own colour and,
// after the handshake, the user's name beside it. Its slots also perform the
// user's input on the X display (CXDisplay): pointer warps, button and key
// events through XTest.
//
// By default a move only moves the overlay; the unit's real pointer follows
// while a drag is held (vbMouseDownFlag) and while the right-click mode lasts
// (vbMouseCursorFlag, the overlay hidden meanwhile). Buttons act where the
// overlay stands, two pixels above and left of its corner, so the overlay
// itself is never under the click.
//
// Ten seconds without a move fade the overlay out over about five seconds.
class Label : public QLabel
{
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
    ~Label() override;

    // The user's colour from three random components: white when all three
    // are 50 or less, so that a pointer is never near-black on the desktop.
    static QColor colourFor(int nRed, int nGreen, int nBlue);
    // The pointer picture in that colour, at the size the overlay shows it
    // (its edges smoothed as the drawing's outline covers each pixel).
    static QImage pointerPicture(const QColor &oColour);

    QLabel *vpImageLabel = nullptr;
    QLabel *vpTextLabel = nullptr;
    QColor vcolor;
    bool vbMouseDownFlag = false;
    bool vbMouseCursorFlag = false;
    int nDesktopWidth = 0;
    int nDesktopHeight = 0;
    float x_pt = 0;
    float y_pt = 0;
    QTimer *timer = nullptr;
    QTimer *timrOpaque = nullptr;

public slots:
    void slotOnMouseMove(Label *pOverlay, double x, double y);
    void slotOnMouseMoveHide(Label *pOverlay);
    void slotPressOrReleaseMouseButton(bool bLeft, bool bPress, int, int);
    void slotSendKeyStroke(int nKeycode);
    void slotSendKeyStrokeUp(int nKeycode);
    void slotSetLabelInItCtrl(QString strName);
    void slotGetMouseCursor();
    void slotSetMouseCursor();
    void slotSetOriginalMouseCursor();
    void slotSendMouseWheel(double dAmount);
    void slotMouseHideshow(int nHide);
    void slotTimeout();
    void slotHideCrsr();

private:
    void warpRealPointer(float x, float y);

    int mnDesktopLeft = 0;
    int mnDesktopTop = 0;
};

#endif
