/*
 * Keeps one constant whiteboard description and hands out its address, which stays valid for the
 * whole program run because the object is static.
 */
#include "CParticipantWhiteBoard.h"

#include "CWindowList.h"
#include "WBVariant.h"

namespace {
// Quality -1: the writer's default.
const WBVariant kParticipant = {"jpg", "JPG", "JPEG File(*.jpg)", false, false, true, true,
                                &WindowList::capturePrimaryScreen};
} // namespace

namespace ParticipantWhiteBoard {
const WBVariant &variant() { return kParticipant; }
void install() { WBVariant::install(&kParticipant); }
} // namespace ParticipantWhiteBoard
