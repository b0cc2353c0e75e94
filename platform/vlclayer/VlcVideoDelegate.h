#ifndef VLCVIDEODELEGATE_H
#define VLCVIDEODELEGATE_H

#include <QtGlobal>

// Something a media player can draw its video into.
class VlcVideoDelegate
{
public:
    virtual ~VlcVideoDelegate() = default;
    // The native X11 window to draw into, or 0 when there is none (no X11).
    virtual quintptr request() = 0;
};

#endif
