#ifndef MEDIAPLAYER_H
#define MEDIAPLAYER_H

#include <QString>
#include <QWidget>

class NUVPlayVideo;

// The transport bar of the stream player. The central object Player passes
// it the media position (0..1) and the name of the media that plays.
class CMediaPlayer : public QWidget
{
    Q_OBJECT
public:
    CMediaPlayer(NUVPlayVideo *pPlayer, QWidget *parent = nullptr);
    ~CMediaPlayer() override;

    void SetSeekBarValue(const float &position);
    void SetPlayingFileName(QString name);

private:
    NUVPlayVideo *mpPlayer;
    float mfPosition = 0.0f;
    QString mstrFileName;
};

#endif
