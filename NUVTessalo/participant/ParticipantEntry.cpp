#include "CLocalNotificationCenter.h"
#include "CParticipantTraits.h"

CBuildTraits *tessaloBuildTraits()
{
    // The presentation side talks to this build through notifications.
    CNotificationCenter::setFactory(&CLocalNotificationCenter::create);
    return new CParticipantTraits;
}
