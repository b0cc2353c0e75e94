#ifndef WBCUSTOMCAPTUREWINDOW_H
#define WBCUSTOMCAPTUREWINDOW_H

#include <QDialog>
#include <QPixmap>
#include <QPoint>

class QRubberBand;
class WhiteBoardController;

// The one rubber-band capture window of the whiteboard and of the desktop
// overlay: a frameless, modal window over the screens that shows a frozen
// picture of them, lets the user drag a rectangle and cuts it out. It stays
// up until a band of more than 4 pixels in one direction is released, or
// Escape gives up.
class WBCustomCaptureWindow : public QDialog
{
    Q_OBJECT
public:
    WBCustomCaptureWindow(WhiteBoardController *pController, QWidget *pParent);
    ~WBCustomCaptureWindow() override;

    // Shows the window over the screens with the picture; 1 when a
    // rectangle was chosen, 0 when the capture was given up.
    int execute(const QPixmap &cPicture);
    // The chosen rectangle out of the picture; null when none was dragged.
    QPixmap getSelectedPixmap() const;

    QPixmap mpixScreen;
    QRubberBand *mpRubberBand = nullptr;
    QPoint mptOrigin;
    bool mbSelecting = false;
    WhiteBoardController *mpController = nullptr;

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseMoveEvent(QMouseEvent *pEvent) override;
    void keyPressEvent(QKeyEvent *pEvent) override;
    void paintEvent(QPaintEvent *pEvent) override;
    void showEvent(QShowEvent *pEvent) override;
};

#endif
