#ifndef CVIEWERWINDOW_H
#define CVIEWERWINDOW_H

#include <QList>
#include <QWidget>

class QGridLayout;
class QLabel;

// The full-screen window on the room display: one native child window per
// picture (a presentation or a capture input), tiled 1, 2 side by side, or
// 2 x 2 and more. It is shown while it holds a picture and hidden otherwise.
class CViewerWindow : public QWidget
{
    Q_OBJECT
public:
    // The grid shows up to 2 x 2 pictures.
    enum { MaxTiles = 4 };

    explicit CViewerWindow(QWidget *pParent = nullptr);

    // The room unit's viewer: an ordinary window, so that the windows that
    // ask to stay on top (the unit's own client and its alerts, the room
    // code) stay over the presentation. Otherwise (a participant's viewer of
    // the unit's screen) it stays on top and is raised over everything.
    void keepUnderStayOnTop();

    // A new black native window in the grid; its X window id is for libvlc.
    QWidget *addTile();
    void removeTile(QWidget *pTile);
    int tileCount() const { return mlstTiles.size(); }

    // A notice over the room display for nSeconds.
    void showNotice(const QString &strText, int nSeconds);

private:
    void relayout();
    void showOnRoomDisplay();

    QGridLayout *mpGrid;
    QList<QWidget *> mlstTiles;
    QLabel *mpNotice;
    bool mbUnderStayOnTop = false;
};

#endif
