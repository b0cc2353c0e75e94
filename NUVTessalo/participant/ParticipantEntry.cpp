#include "CLocalNotificationCenter.h"
#include "CMouseClientCapture.h"
#include "CParticipantTraits.h"
#include "CParticipantWhiteBoard.h"

CBuildTraits *tessaloBuildTraits()
{
    // The presentation side talks to this build through notifications.
    CNotificationCenter::setFactory(&CLocalNotificationCenter::create);
    // Collaboration steers the unit with this desktop's own input.
    CMouseClientCapture::install();
    ParticipantWhiteBoard::install();
    return new CParticipantTraits;
}
