#include "CParticipantTraits.h"

CBuildTraits *tessaloBuildTraits()
{
    return new CParticipantTraits;
}
