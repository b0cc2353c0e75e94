#include "MediaPlayer.h"

#include "nuvplayvideo.h"

CMediaPlayer::CMediaPlayer(NUVPlayVideo *pPlayer, QWidget *parent)
    : QWidget(parent)
    , mpPlayer(pPlayer)
{
}

CMediaPlayer::~CMediaPlayer() = default;

void CMediaPlayer::SetSeekBarValue(const float &position)
{
    mfPosition = position;
}

void CMediaPlayer::SetPlayingFileName(QString name)
{
    mstrFileName = name;
}
