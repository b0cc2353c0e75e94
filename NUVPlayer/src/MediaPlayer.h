#ifndef MEDIAPLAYER_H
#define MEDIAPLAYER_H

#include <QWidget>

#include "ui_MediaPlayer.h"

class QTimer;
class NUVPlayVideo;

// The transport bar: a small frameless window over the full-screen media.
// Its buttons steer the stream player; it shows the name of the item that
// plays and the position. It fades out when the pointer rests (six ticks of
// one second) and comes back when the pointer enters it or, through the
// stream player, moves anywhere. Presses, releases and double clicks on it go
// to MediaPlayerLog.txt beside the program.
class CMediaPlayer : public QWidget, public Ui::CMediaPlayer
{
    Q_OBJECT
public:
    CMediaPlayer(NUVPlayVideo *pPlayer, QWidget *pParent = nullptr);
    ~CMediaPlayer() override;

    void SetPlayingFileName(QString strName);
    void WriteLog(QString strText);

    bool eventFilter(QObject *pObject, QEvent *pEvent) override;

    // Read and set by the stream player when the pointer moves.
    bool vbHoverFlag;
    QTimer *vShwHideTimer;
    int vnTickSeconds;

public slots:
    void slotElapsed();
    void SlotStartTimer();
    void SlotPlay();
    void SlotPause();
    void SlotStop();
    void SlotPrevious();
    void SlotNext();
    void SlotRewind();
    void SlotForward();
    void SlotVolume();
    void SlotSetSeekValue(int nValue);
    void SetSeekBarValue(const float &fPosition);

protected:
    void mousePressEvent(QMouseEvent *pEvent) override;
    void mouseReleaseEvent(QMouseEvent *pEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *pEvent) override;
    void enterEvent(QEvent *pEvent) override;
    void leaveEvent(QEvent *pEvent) override;

private:
    NUVPlayVideo *vcpNUVPlayVideo;
};

#endif
